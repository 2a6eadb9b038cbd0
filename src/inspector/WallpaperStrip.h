#pragma once

#include "inspector/ChooserFolder.h"
#include "inspector/InspectorContext.h"
#include "inspector/WallpaperThumbnails.h"

#include <QImage>
#include <QFuture>
#include <QList>
#include <QThreadPool>
#include <QWidget>

class AdaptiveGridLayout;
class ChoiceGridKeys;
struct WallpaperPreset;
class GlassButton;
class SectionTitle;
class WallpaperTile;

// The "Wallpapers" section: the built-in wallpapers, then the photos the user
// added (newest first), then a tile that adds a photo. A click makes that
// picture the background. A built-in tile is ringed by the selected wallpaper
// id, a photo tile by the background photo's path.
//
// A built-in tile shows at once the picture the build made for it
// (WallpaperTilePictures); a wallpaper whose file is missing gets no tile.
// Later (context.scheduler) the files are decoded at the tiles' size, one
// after another on a worker thread of the section's own: a wallpaper whose
// file does not decode loses its tile then, and one whose file reads as
// another picture than the build's gets that picture. Every thumbnail is
// scaled once per pixel ratio. Only the tiles' pictures are kept; a chosen
// wallpaper or photo is read at full size when it is chosen. The photo tiles
// are remade only when the uploaded list changes.
//
// The tiles, the photo tiles and the add-photo tile are one Tab stop, the
// arrow keys moving inside it (ChoiceGridKeys).
class WallpaperStrip : public QWidget
{
    Q_OBJECT

public:
    struct BuiltIn
    {
        QString id;
        QString name;
        QImage image; // the tile's picture
    };

    explicit WallpaperStrip(const InspectorContext &context, QWidget *parent = nullptr);
    // Stops the check of the files after the picture in hand.
    ~WallpaperStrip() override;

    // The open panel of the photo tile: a picture file becomes the background
    // and the newest uploaded photo. A cancelled panel, or a file that does
    // not decode as a picture, changes nothing. The panel opens in the folder
    // of the photo last chosen in it, at first in Pictures (ChooserFolder).
    void chooseCustomBackgroundImage();

    SectionTitle *header() const { return m_header; }
    QWidget *grid() const { return m_grid; }
    // One per built-in wallpaper whose file exists; those whose picture did
    // not decode are gone once the check of the files is over.
    const QList<WallpaperTile *> &builtInTiles() const { return m_builtInTiles; }
    bool isDecodingBuiltIns() const { return m_decoding; }
    const QList<WallpaperTile *> &uploadedTiles() const { return m_uploadedTiles; }
    GlassButton *addPhotoTile() const { return m_addPhoto; }
    const WallpaperThumbnails &thumbnails() const { return m_thumbnails; }

    static const QString photoPanelTitle;  // "Choose Background Photo"
    static const QString photoPanelPrompt; // "Use Photo"

private:
    void decodeBuiltIns(const QList<WallpaperPreset> &present);
    // The decoded pictures in the order of the tiles (null: did not decode).
    void showBuiltIns(const QList<QImage> &images);
    QList<QImage> tilePictures() const;
    void rebuildUploadedTiles();
    void updateSelection();
    void updateAddPhotoSymbol();
    // Hands the tiles in their order to the keyboard's grid.
    void updateKeys();

    InspectorContext m_context;
    ChooserFolder m_photoFolder{QStandardPaths::PicturesLocation};
    WallpaperThumbnails m_thumbnails;
    QList<BuiltIn> m_builtIns;
    SectionTitle *m_header;
    QWidget *m_grid;
    AdaptiveGridLayout *m_layout;
    QList<WallpaperTile *> m_builtInTiles;
    QList<WallpaperTile *> m_uploadedTiles;
    GlassButton *m_addPhoto;
    ChoiceGridKeys *m_keys;
    bool m_decoding = false;
    QFuture<QImage> m_check;
    // The check's one worker; declared last, so it is waited for first.
    QThreadPool m_decoder;
};
