/*
 * Builds the wallpapers grid and keeps it in step with the editor state. The constructor adds a
 * tile for each built-in wallpaper whose file is found, using the build's picture, then schedules
 * one background pass that decodes those files in order and reconciles the tiles in showBuiltIns.
 * Photo tiles and the add-photo tile are remade from the uploaded list. After either change, the
 * thumbnail cache is pruned, the keyboard cells are reset and the selection rings are recomputed.
 * Clicks go to BackgroundChoice with the context.
 */
#include "inspector/WallpaperStrip.h"

#include "canvas/SectionTitle.h"
#include "inspector/AdaptiveGridLayout.h"
#include "inspector/BackgroundChoice.h"
#include "inspector/ChoiceGridKeys.h"
#include "inspector/GlassButton.h"
#include "inspector/InspectorSidebar.h"
#include "inspector/WallpaperTile.h"
#include "inspector/WallpaperTilePictures.h"
#include "model/EditorState.h"
#include "model/PictureFileReader.h"
#include "model/ResourceLocator.h"
#include "model/WallpaperPreset.h"
#include "platform/OpenPanels.h"
#include "platform/QtOpenPanels.h"
#include "platform/Scheduler.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

const QString WallpaperStrip::photoPanelTitle = QStringLiteral("Choose Background Photo");
const QString WallpaperStrip::photoPanelPrompt = QStringLiteral("Use Photo");

WallpaperStrip::WallpaperStrip(const InspectorContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_header(new SectionTitle(QStringLiteral("Wallpapers")))
    , m_grid(new QWidget)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(m_header);
    column->addWidget(m_grid);
    m_layout = new AdaptiveGridLayout(InspectorSidebar::thumbnailColumns, 8, Qt::AlignLeft, m_grid);

    // The tiles show the pictures the build made from the files, so the
    // section is whole in the editor's first frame. The files themselves are
    // checked later: decoding the large pictures takes far longer than
    // building the window.
    const QList<WallpaperPreset> &catalogue = WallpaperPreset::presets();
    QList<WallpaperPreset> present;
    for (const WallpaperPreset &wallpaper : catalogue) {
        const QUrl url =
            ResourceLocator::url(wallpaper.fileName, QStringLiteral("png"), QStringLiteral("Resources/Wallpapers"));
        // A wallpaper whose file is not found gets no tile and is not decoded later.
        if (url.isEmpty())
            continue;
        present.append(wallpaper);
        const QImage picture = WallpaperTilePictures::picture(wallpaper.fileName);
        m_builtIns.append({wallpaper.id, wallpaper.name, picture});
        auto *tile = new WallpaperTile(picture, wallpaper.name, &m_thumbnails, m_grid);
        m_layout->addWidget(tile);
        m_builtInTiles << tile;
        // The full-size picture is read only on click; one that fails to read leaves the
        // background as it is.
        connect(tile, &WallpaperTile::clicked, this, [this, wallpaper] {
            const QImage image = wallpaper.image();
            if (!image.isNull())
                BackgroundChoice::chooseWallpaper(m_context, image, wallpaper.id);
        });
    }
    // One thread keeps the decoding to one file at a time.
    m_decoder.setMaxThreadCount(1);
    m_decoding = !present.isEmpty();
    if (m_decoding) {
        // present is copied into the lambda, so the later pass decodes exactly the wallpapers
        // given tiles here. Running on the next turn lets the window show before any file is
        // decoded.
        auto check = [this, present] { decodeBuiltIns(present); };
        if (m_context.scheduler)
            m_context.scheduler->nextTurn(this, check);
        else
            QTimer::singleShot(0, this, check);
    }

    GlassButton::Look look;
    look.radius = 10;
    look.fixedSize = QSize(42, 42);
    look.symbolSize = 17;
    m_addPhoto = new GlassButton(look, m_grid);
    m_addPhoto->setToolTip(QStringLiteral("Use your own photo as the background"));
    m_addPhoto->setAccessibleName(m_addPhoto->toolTip());
    m_keys = new ChoiceGridKeys(this, [](const QAbstractButton *cell) {
        const auto *tile = qobject_cast<const WallpaperTile *>(cell);
        return tile && tile->isSelected();
    });
    connect(m_addPhoto, &GlassButton::clicked, this, &WallpaperStrip::chooseCustomBackgroundImage);

    EditorState *state = m_context.editorState;
    connect(state, &EditorState::uploadedWallpapersChanged, this, &WallpaperStrip::rebuildUploadedTiles);
    connect(state, &EditorState::selectedWallpaperIDChanged, this, &WallpaperStrip::updateSelection);
    connect(state, &EditorState::customBackgroundImagePathChanged, this, &WallpaperStrip::updateSelection);
    connect(state, &EditorState::customBackgroundImageChanged, this, &WallpaperStrip::updateAddPhotoSymbol);
    // Adds the photo tiles and puts the add-photo tile last in the grid, then sets up the keys and
    // the selection.
    rebuildUploadedTiles();
    updateAddPhotoSymbol();
}

WallpaperStrip::~WallpaperStrip()
{
    // cancel keeps the files not yet started from being decoded; waitForDone then blocks until the
    // file in hand is done.
    m_check.cancel();
    m_decoder.waitForDone();
}

void WallpaperStrip::decodeBuiltIns(const QList<WallpaperPreset> &present)
{
    auto *decoding = new QFutureWatcher<QImage>(this);
    connect(decoding, &QFutureWatcher<QImage>::finished, this, [this, decoding] {
        // mapped keeps the input order, so result i belongs to tile i.
        const QList<QImage> images = decoding->future().results();
        decoding->deleteLater();
        showBuiltIns(images);
    });
    m_check = QtConcurrent::mapped(&m_decoder, present,
                                   [](const WallpaperPreset &wallpaper) { return wallpaper.thumbnail(); });
    decoding->setFuture(m_check);
}

void WallpaperStrip::showBuiltIns(const QList<QImage> &images)
{
    // Walks backwards so that removing entry i leaves the indices of the entries still to visit
    // unchanged, keeping the tiles and m_builtIns index-aligned. A missing result counts as a
    // failed decode.
    for (int i = int(m_builtIns.size()) - 1; i >= 0; --i) {
        const QImage image = i < images.size() ? images.at(i) : QImage();
        WallpaperTile *tile = m_builtInTiles.at(i);
        if (image.isNull()) {
            m_layout->removeWidget(tile);
            delete tile;
            m_builtInTiles.removeAt(i);
            m_builtIns.removeAt(i);
            continue;
        }
        // The same picture as the build's keeps the tile as it is.
        if (image != m_builtIns.at(i).image) {
            m_builtIns[i].image = image;
            tile->setImage(image);
        }
    }
    m_decoding = false;
    // Drops cached scaled thumbnails for pictures no longer on any tile, such as a replaced build
    // picture.
    m_thumbnails.retainOnly(tilePictures());
    updateKeys();
    updateSelection();
}

QList<QImage> WallpaperStrip::tilePictures() const
{
    QList<QImage> pictures;
    for (const BuiltIn &builtIn : m_builtIns)
        pictures << builtIn.image;
    for (const UploadedWallpaper &photo : m_context.editorState->uploadedWallpapers())
        pictures << photo.image;
    return pictures;
}

void WallpaperStrip::rebuildUploadedTiles()
{
    for (WallpaperTile *tile : std::as_const(m_uploadedTiles)) {
        m_layout->removeWidget(tile);
        delete tile;
    }
    m_uploadedTiles.clear();
    // Taken out so that it is added back after the new photo tiles, keeping it last.
    m_layout->removeWidget(m_addPhoto);

    // The photo tiles come before the add-photo tile for the keyboard too.
    QWidget *before = m_addPhoto->previousInFocusChain();
    // Walks back to the nearest widget that takes focus. Arriving at the add-photo tile itself
    // means none does, and the tab order is then left as created.
    while (before != m_addPhoto && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    for (const UploadedWallpaper &photo : m_context.editorState->uploadedWallpapers()) {
        auto *tile = new WallpaperTile(photo.image, photo.name, &m_thumbnails, m_grid);
        m_layout->addWidget(tile);
        // The grid may already be visible, and a child added to a visible parent stays hidden
        // until shown.
        tile->show();
        m_uploadedTiles << tile;
        if (before != m_addPhoto)
            QWidget::setTabOrder(before, tile);
        before = tile;
        connect(tile, &WallpaperTile::clicked, this,
                [this, photo] { BackgroundChoice::chooseUploadedPhoto(m_context, photo); });
    }
    m_thumbnails.retainOnly(tilePictures());
    m_layout->addWidget(m_addPhoto);
    updateKeys();
    updateSelection();
}

void WallpaperStrip::updateSelection()
{
    const EditorState *state = m_context.editorState;
    for (int i = 0; i < m_builtInTiles.size(); ++i)
        m_builtInTiles.at(i)->setSelected(state->selectedWallpaperID() == m_builtIns.at(i).id);
    const QList<UploadedWallpaper> &photos = state->uploadedWallpapers();
    // Pairs tiles and photos by index, stopping at the shorter list.
    for (int i = 0; i < m_uploadedTiles.size() && i < photos.size(); ++i)
        m_uploadedTiles.at(i)->setSelected(state->customBackgroundImagePath() == photos.at(i).path);
    m_keys->selectionChanged();
}

void WallpaperStrip::updateKeys()
{
    // Same order as the grid: built-ins, then photos, then the add-photo tile.
    QList<QAbstractButton *> cells(m_builtInTiles.cbegin(), m_builtInTiles.cend());
    cells.append(QList<QAbstractButton *>(m_uploadedTiles.cbegin(), m_uploadedTiles.cend()));
    cells.append(m_addPhoto);
    m_keys->setCells(cells);
}

void WallpaperStrip::updateAddPhotoSymbol()
{
    const bool hasPicture = !m_context.editorState->customBackgroundImage().isNull();
    m_addPhoto->setSymbol(hasPicture ? QStringLiteral("photo.badge.plus") : QStringLiteral("plus"));
}

void WallpaperStrip::chooseCustomBackgroundImage()
{
    if (!m_context.openPanels)
        return;
    OpenPanels::Request request;
    request.title = photoPanelTitle;
    request.acceptLabel = photoPanelPrompt;
    request.filterName = QStringLiteral("Images");
    request.mimeTypes = QtOpenPanels::imageMimeTypes();
    request.startFolder = m_photoFolder.startFolder();
    const std::optional<QString> path = m_context.openPanels->chooseFile(request);
    // A cancelled panel or an empty path leaves everything unchanged.
    if (!path || path->isEmpty())
        return;
    // The folder is remembered before decoding, so the next panel opens there even when this file
    // is not a picture.
    m_photoFolder.remember(*path);
    const QImage image = PictureFileReader::read(*path);
    if (image.isNull())
        return;
    BackgroundChoice::chooseNewPhoto(m_context, image, *path);
}
