// The backdrop from the keyboard alone, in an i3 column of three (480), of
// two (640) and at the default size: Tab reaches every kind of backdrop
// choice of the sidebar (a grid once, entered at its selected cell, else its
// first), the arrow keys move inside a grid, and Space or Return chooses.
// Every stop wears the focus ring, whole, and shows whole in the sidebar's
// scroll area, and the choice leaves the editor state exactly as a click on
// the same control does (a video still loading included). The alignment
// grid's nine cells and their rings show whole in the narrowest sidebars.
#include "KeyboardStops.h"
#include "ProgramWindows.h"

#include "app/KeyboardFocusFrame.h"
#include "canvas/ScrollFollowsFocus.h"
#include "canvas/StyledButton.h"
#include "inspector/AlignmentGlyph.h"
#include "inspector/AlignmentGrid.h"
#include "inspector/DeviceFramePicker.h"
#include "inspector/GlassButton.h"
#include "inspector/GradientGrid.h"
#include "inspector/GradientTile.h"
#include "inspector/InspectorSidebar.h"
#include "inspector/LayoutControls.h"
#include "inspector/MotionBackgroundSection.h"
#include "inspector/PlainColorSwatchButton.h"
#include "inspector/PlainColorSwatches.h"
#include "inspector/WallpaperStrip.h"
#include "inspector/WallpaperTile.h"
#include "model/WallpaperPreset.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using KeyboardStops::placeIn;

namespace {

enum class Grid { gradients, wallpapers, plainColors, deviceFrames, alignment };

enum class Choice { gradient, wallpaper, uploadedPhoto, addPhoto, plainColor, none, loop, uploadVideo, removeVideo };

QString imageKey(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("none");
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < argb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(argb.constScanLine(y)), argb.width() * 4));
    return QStringLiteral("%1x%2 %3").arg(image.width()).arg(image.height()).arg(QString::fromLatin1(hash.result().toHex()));
}

QString optional(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("(none)");
}

} // namespace

Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(Grid)

class BackdropKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyBackdropChoiceByKeysAlone_data();
    void everyBackdropChoiceByKeysAlone();
    void gridIsOneStopEnteredAtItsSelection_data();
    void gridIsOneStopEnteredAtItsSelection();
    void alignmentCellsWholeInNarrowSidebars_data();
    void alignmentCellsWholeInNarrowSidebars();
    void narrowSidebarShowsItsCellsWholeOrGivesWay();

private:
    void showAt(const QSize &size);
    void settleLayouts();
    // The narrowest window (760 high) in which the editor shows the sidebar.
    int narrowestWindowWithSidebar();
    // The cells of the sidebar's grids, the alignment grid's too.
    QList<QWidget *> gridCells() const;
    InspectorSidebar *sidebar() const { return static_cast<InspectorSidebar *>(m_windows->editor->sidebar()); }
    // The background, the layout values and a video load to start from.
    void setStart(Choice choice);
    // Everything a backdrop choice may change, one line per value.
    QStringList snapshot() const;
    // The way to a choice by keys: Tab until `reaches` holds (the grid is
    // entered at `entry`), the keys that move to `target`, the key that
    // chooses it.
    struct Route
    {
        std::function<bool(QWidget *)> reaches;
        QWidget *entry = nullptr;
        QList<int> keys;
        QWidget *target = nullptr;
        int chooseKey = Qt::Key_Space;
    };
    Route routeTo(Choice choice) const;
    // The editor state holds the choice made on `target`.
    void verifyChosen(Choice choice, QWidget *target);
    // Presses Tab until `matches` holds for the focused widget; that widget, or null.
    QWidget *tabTo(const std::function<bool(QWidget *)> &matches);
    // The focused control wears the ring, whole, and shows whole in the
    // sidebar's scroll area (ring included); the faults, else empty.
    QStringList faultsOfStop(QWidget *control);
    void press(int key);

    std::unique_ptr<ProgramWindows> m_windows;
    QTemporaryDir m_files;
    QString m_photoPath;
    QString m_newPhotoPath;
    QString m_videoPath;
    QString m_pendingVideoPath;
    QStringList m_faults;
};

void BackdropKeysTest::init()
{
    QVERIFY(m_files.isValid());
    m_photoPath = m_files.filePath(QStringLiteral("Beach.png"));
    m_newPhotoPath = m_files.filePath(QStringLiteral("Forest.png"));
    m_videoPath = m_files.filePath(QStringLiteral("loop.mp4"));
    m_pendingVideoPath = m_files.filePath(QStringLiteral("pending.mp4"));
    QImage photo(96, 64, QImage::Format_RGB32);
    photo.fill(QColor(0x2E, 0x8B, 0x57));
    QVERIFY(photo.save(m_photoPath));
    photo.fill(QColor(0x8B, 0x45, 0x13));
    QVERIFY(photo.save(m_newPhotoPath));
    m_windows = std::make_unique<ProgramWindows>();
    QImage poster(160, 90, QImage::Format_RGB32);
    poster.fill(QColor(0x44, 0x22, 0x88));
    m_windows->reader.image = poster;
    m_windows->reader.stall = std::chrono::milliseconds(500);
    m_faults.clear();
}

void BackdropKeysTest::cleanup()
{
    m_windows.reset();
}

void BackdropKeysTest::showAt(const QSize &size)
{
    ContentView *editor = m_windows->editor.get();
    editor->resize(size);
    editor->show();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    // The lower sidebar sections come on the next turn, and sizes travel up
    // the layouts in posted events.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QTRY_COMPARE(editor->size(), size);
    // The wallpaper files are checked, and the photos of earlier runs read.
    QTRY_VERIFY(!sidebar()->wallpaperStrip()->isDecodingBuiltIns());
    QTRY_VERIFY(!m_windows->state.isLoadingUploadedWallpapers());
    settleLayouts();
}

void BackdropKeysTest::settleLayouts()
{
    // Sizes travel up and down the sidebar's layouts in posted events, a
    // few rounds for a text that wraps anew.
    const auto places = [this] {
        QList<QRect> list;
        for (QWidget *section : sidebar()->content()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            list << section->geometry();
        return list;
    };
    QList<QRect> before;
    for (int i = 0, still = 0; i < 100 && still < 3; ++i) {
        QCoreApplication::processEvents();
        const QList<QRect> now = places();
        still = now == before ? still + 1 : 0;
        before = now;
    }
}

void BackdropKeysTest::setStart(Choice choice)
{
    ProgramWindows &w = *m_windows;
    EditorState &state = w.state;
    const QList<BackdropPreset> &gradients = BackdropPreset::gradients();
    const QList<WallpaperPreset> &wallpapers = WallpaperPreset::presets();

    if (state.uploadedWallpapers().size() != 1 || state.uploadedWallpapers().first().path != m_photoPath) {
        state.setUploadedWallpapers({});
        state.addUploadedWallpaper(QImage(m_photoPath), m_photoPath);
    }
    state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
    state.setPadding(40);
    state.setInset(10);
    state.setShadow(30);
    state.setCornerRadius(12);
    state.setRatio(QStringLiteral("16:9"));
    state.setAlignment(Alignment::topLeading);
    const auto setBackground = [&] {
        state.setCustomBackgroundImage(QImage());
        state.setCustomBackgroundImagePath(std::nullopt);
        state.setCustomBackgroundVideoPath(std::nullopt);
        state.setLoopingBackgrounds(false);
        state.setSelectedWallpaperID(std::nullopt);
        state.setSelectedPreset(gradients.at(1));
        switch (choice) {
        case Choice::gradient:
            state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Sky"), QColor(0x99C8ED)));
            break;
        case Choice::uploadedPhoto:
            state.setSelectedPreset(BackdropPreset::none());
            state.setCustomBackgroundImage(wallpapers.at(2).image());
            state.setSelectedWallpaperID(wallpapers.at(2).id);
            break;
        case Choice::plainColor:
            state.setSelectedPreset(BackdropPreset::none());
            state.setCustomBackgroundImage(wallpapers.at(0).image());
            state.setSelectedWallpaperID(wallpapers.at(0).id);
            break;
        case Choice::loop:
        case Choice::removeVideo:
            state.setSelectedPreset(BackdropPreset::none());
            state.setCustomBackgroundImage(w.reader.image);
            state.setCustomBackgroundVideoPath(m_videoPath);
            state.setLoopingBackgrounds(true);
            break;
        default:
            break;
        }
    };
    setBackground();
    w.store->setStatus(QString());
    // The sidebar lays out what changed (the photo tiles, the video's
    // remove button).
    settleLayouts();

    // A background choice cancels a video still loading ("None" does not).
    // Its frame comes to the editor only when the test next lets events
    // through: after the choice.
    if (choice != Choice::loop && choice != Choice::uploadVideo && choice != Choice::removeVideo) {
        w.panels.answers = {m_pendingVideoPath};
        sidebar()->motionBackgrounds()->chooseCustomBackgroundVideo();
        QVERIFY(sidebar()->pendingVideoLoad().pendingVideoPath());
        setBackground();
    }
    w.panels.answers.clear();
    if (choice == Choice::addPhoto)
        w.panels.answers = {m_newPhotoPath};
    if (choice == Choice::uploadVideo)
        w.panels.answers = {m_videoPath};
    w.panels.requests.clear();
}

QStringList BackdropKeysTest::snapshot() const
{
    const ProgramWindows &w = *m_windows;
    const EditorState &state = w.state;
    const BackdropPreset &preset = state.selectedPreset();
    QStringList colours;
    for (const QColor &colour : preset.colors)
        colours << colour.name(QColor::HexArgb);
    // A plain backdrop is a new value on every choice: its name and colour
    // tell it; any other is the catalogue's own entry.
    QString identity = QStringLiteral("plain");
    if (!preset.isPlain) {
        identity = QStringLiteral("not from the catalogue");
        for (const BackdropPreset &entry : BackdropPreset::gradients()) {
            if (entry == preset)
                identity = QStringLiteral("catalogue entry");
        }
    } else if (preset == BackdropPreset::none()) {
        identity = QStringLiteral("none");
    }
    QStringList uploaded;
    for (const UploadedWallpaper &photo : state.uploadedWallpapers())
        uploaded << photo.path;
    QStringList panels;
    for (const OpenPanels::Request &request : w.panels.requests)
        panels << request.title;
    return {
        QStringLiteral("preset: %1 %2 [%3]").arg(preset.name, identity, colours.join(QLatin1Char(' '))),
        QStringLiteral("picture: ") + imageKey(state.customBackgroundImage()),
        QStringLiteral("picture path: ") + optional(state.customBackgroundImagePath()),
        QStringLiteral("wallpaper: ") + optional(state.selectedWallpaperID()),
        QStringLiteral("video: ") + optional(state.customBackgroundVideoPath()),
        QStringLiteral("looping: %1").arg(state.loopingBackgrounds()),
        QStringLiteral("pending video: ") + optional(sidebar()->pendingVideoLoad().pendingVideoPath()),
        QStringLiteral("uploaded: ") + uploaded.join(QStringLiteral(", ")),
        QStringLiteral("device frame: ") + rawValue(state.selectedDeviceFrame()),
        QStringLiteral("layout: padding %1, inset %2, shadow %3, corners %4, image corners %5")
            .arg(state.padding())
            .arg(state.inset())
            .arg(state.shadow())
            .arg(state.cornerRadius())
            .arg(state.imageCornerRadius()),
        QStringLiteral("ratio: ") + state.ratio(),
        QStringLiteral("alignment: ") + storageKey(state.alignment()),
        QStringLiteral("status: ") + w.store->status(),
        QStringLiteral("panels: ") + panels.join(QStringLiteral(", ")),
    };
}

QWidget *BackdropKeysTest::tabTo(const std::function<bool(QWidget *)> &matches)
{
    return KeyboardStops::tabTo(m_windows->editor.get(), matches);
}

QStringList BackdropKeysTest::faultsOfStop(QWidget *control)
{
    return KeyboardStops::faultsOfStop(m_windows->editor.get(), sidebar()->scrollArea()->viewport(), control);
}

void BackdropKeysTest::press(int key)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key(key));
}

void BackdropKeysTest::everyBackdropChoiceByKeysAlone_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Choice>("choice");
    const std::pair<const char *, QSize> sizes[] = {
        {"480 wide", QSize(480, 760)}, {"640 wide", QSize(640, 760)}, {"default size", QSize(1280, 800)}};
    const std::pair<const char *, Choice> choices[] = {
        {"a gradient", Choice::gradient},
        {"a wallpaper", Choice::wallpaper},
        {"an uploaded photo", Choice::uploadedPhoto},
        {"a new photo through the open panel", Choice::addPhoto},
        {"a plain colour", Choice::plainColor},
        {"None", Choice::none},
        {"the loop check box", Choice::loop},
        {"a video through the open panel", Choice::uploadVideo},
        {"the video's remove button", Choice::removeVideo},
    };
    for (const auto &[sizeName, size] : sizes) {
        for (const auto &[choiceName, choice] : choices)
            QTest::addRow("%s, %s", sizeName, choiceName) << size << choice;
    }
}

void BackdropKeysTest::everyBackdropChoiceByKeysAlone()
{
    QFETCH(QSize, size);
    QFETCH(Choice, choice);
    showAt(size);
    ProgramWindows &w = *m_windows;
    InspectorSidebar *column = sidebar();
    MotionBackgroundSection *motion = column->motionBackgrounds();
    QCOMPARE(column->wallpaperStrip()->builtInTiles().size(), WallpaperPreset::presets().size());

    setStart(choice);
    const QStringList start = snapshot();

    // Tab to the control (a grid: to any of its cells), then the keys that
    // move to the one to choose; every stop on the way is checked.
    const Route way = routeTo(choice);
    QWidget *reached = tabTo(way.reaches);
    QWidget *target = way.target;
    QVERIFY2(reached, "Tab never reached the control");
    QVERIFY(target);
    QCOMPARE(reached, way.entry);
    m_faults << faultsOfStop(reached);
    for (const int key : way.keys) {
        press(key);
        m_faults << faultsOfStop(QApplication::focusWidget());
    }
    QCOMPARE(QApplication::focusWidget(), target);
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QLatin1Char('\n'))));

    press(way.chooseKey);
    w.settleVideoLoads();
    const QStringList byKeys = snapshot();
    QVERIFY2(byKeys != start, "the keys changed nothing");
    if (choice == Choice::removeVideo || choice == Choice::uploadVideo) {
        // The keyboard stays beside the video, ringed and in view, also
        // when the section changed its size as the video came or went.
        settleLayouts();
        QCOMPARE(QApplication::focusWidget(), motion->uploadButton());
        const QStringList faults = faultsOfStop(motion->uploadButton());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The same start, and a click on the same control.
    setStart(choice);
    QCOMPARE(snapshot(), start);
    ScrollFollowsFocus::bringIntoView(column->scrollArea(), target, InspectorSidebar::margin);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    w.settleVideoLoads();
    QCOMPARE(byKeys, snapshot());

    // And what the click does is that choice.
    verifyChosen(choice, target);
}

BackdropKeysTest::Route BackdropKeysTest::routeTo(Choice choice) const
{
    InspectorSidebar *column = sidebar();
    const QList<GradientTile *> &gradients = column->gradientGrid()->tiles();
    WallpaperStrip *wallpapers = column->wallpaperStrip();
    const QList<PlainColorSwatchButton *> &swatches = column->plainColors()->swatches();
    MotionBackgroundSection *motion = column->motionBackgrounds();
    // Columns of a grid: the cells on the first cell's row.
    const auto columnsOf = [](const auto &cells) {
        int n = 0;
        for (QWidget *cell : cells)
            n += cell->y() == cells.first()->y();
        return n;
    };
    const auto inGrid = [](const QList<QWidget *> &cells) {
        return [cells](QWidget *focus) { return cells.contains(focus); };
    };
    const auto at = [](QWidget *control) { return [control](QWidget *focus) { return focus == control; }; };
    QList<QWidget *> wallpaperCells;
    for (WallpaperTile *tile : wallpapers->builtInTiles())
        wallpaperCells << tile;
    for (WallpaperTile *tile : wallpapers->uploadedTiles())
        wallpaperCells << tile;
    wallpaperCells << wallpapers->addPhotoTile();

    switch (choice) {
    case Choice::gradient:
        // No gradient is selected: the grid is entered at its first tile.
        return {inGrid({gradients.cbegin(), gradients.cend()}), gradients.first(),
                {Qt::Key_End, Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down},
                gradients.value(2 + columnsOf(gradients)), Qt::Key_Space};
    case Choice::wallpaper:
        return {inGrid(wallpaperCells), wallpapers->builtInTiles().first(), {Qt::Key_Right},
                wallpapers->builtInTiles().at(1), Qt::Key_Return};
    case Choice::uploadedPhoto:
        // Entered at the selected wallpaper.
        return {inGrid(wallpaperCells), wallpapers->builtInTiles().at(2), {Qt::Key_End, Qt::Key_Left},
                wallpapers->uploadedTiles().value(0), Qt::Key_Space};
    case Choice::addPhoto:
        return {inGrid(wallpaperCells), wallpapers->builtInTiles().first(), {Qt::Key_End},
                wallpapers->addPhotoTile(), Qt::Key_Return};
    case Choice::plainColor:
        return {inGrid({swatches.cbegin(), swatches.cend()}), swatches.first(),
                {Qt::Key_End, Qt::Key_Home, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down},
                swatches.value(3 + columnsOf(swatches)), Qt::Key_Space};
    case Choice::none:
        return {at(column->noneButton()), column->noneButton(), {}, column->noneButton(), Qt::Key_Space};
    case Choice::loop:
        return {at(motion->loopToggle()), motion->loopToggle(), {}, motion->loopToggle(), Qt::Key_Space};
    case Choice::uploadVideo:
        return {at(motion->uploadButton()), motion->uploadButton(), {}, motion->uploadButton(), Qt::Key_Space};
    case Choice::removeVideo:
        return {at(motion->removeButton()), motion->removeButton(), {}, motion->removeButton(), Qt::Key_Space};
    }
    return {};
}

void BackdropKeysTest::verifyChosen(Choice choice, QWidget *target)
{
    const EditorState &state = m_windows->state;
    switch (choice) {
    case Choice::gradient:
        QCOMPARE(state.selectedPreset(), static_cast<GradientTile *>(target)->preset());
        QVERIFY(!sidebar()->pendingVideoLoad().pendingVideoPath());
        break;
    case Choice::wallpaper:
        QCOMPARE(state.selectedWallpaperID(), WallpaperPreset::presets().at(1).id);
        break;
    case Choice::uploadedPhoto:
        QCOMPARE(state.customBackgroundImagePath(), m_photoPath);
        break;
    case Choice::addPhoto:
        QCOMPARE(state.customBackgroundImagePath(), m_newPhotoPath);
        QVERIFY(!state.uploadedWallpapers().isEmpty());
        QCOMPARE(state.uploadedWallpapers().first().path, m_newPhotoPath);
        break;
    case Choice::plainColor:
        QCOMPARE(state.selectedPreset().name, static_cast<PlainColorSwatchButton *>(target)->name());
        break;
    case Choice::none:
        // "None" lets the video still loading arrive.
        QCOMPARE(state.padding(), 0.0);
        QCOMPARE(state.customBackgroundVideoPath(), m_pendingVideoPath);
        break;
    case Choice::loop:
        QVERIFY(!state.loopingBackgrounds());
        break;
    case Choice::uploadVideo:
        QCOMPARE(state.customBackgroundVideoPath(), m_videoPath);
        QVERIFY(state.loopingBackgrounds());
        break;
    case Choice::removeVideo:
        QCOMPARE(state.customBackgroundVideoPath(), std::nullopt);
        break;
    }
}

void BackdropKeysTest::gridIsOneStopEnteredAtItsSelection_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::newRow("gradients") << Grid::gradients;
    QTest::newRow("wallpapers, an uploaded photo selected") << Grid::wallpapers;
    QTest::newRow("plain colours") << Grid::plainColors;
    QTest::newRow("device frames") << Grid::deviceFrames;
    QTest::newRow("alignment") << Grid::alignment;
}

// Tab stops once in a grid, at its selected cell, in the grid's place in
// the column. The keys stop at the grid's edges; a cell moved to and left
// unchosen is forgotten; a click focuses the cell without a ring, and Tab
// goes on from the grid.
void BackdropKeysTest::gridIsOneStopEnteredAtItsSelection()
{
    QFETCH(Grid, grid);
    showAt(QSize(1280, 800));
    ProgramWindows &w = *m_windows;
    EditorState &state = w.state;
    InspectorSidebar *column = sidebar();
    // The photo tile is made after the column, as when a photo is added.
    state.setUploadedWallpapers({});
    state.addUploadedWallpaper(QImage(m_photoPath), m_photoPath);
    QList<QWidget *> cells;
    QWidget *selected = nullptr;
    switch (grid) {
    case Grid::gradients:
        for (GradientTile *tile : column->gradientGrid()->tiles())
            cells << tile;
        state.setSelectedPreset(BackdropPreset::gradients().at(4));
        selected = cells.at(4);
        break;
    case Grid::wallpapers:
        for (WallpaperTile *tile : column->wallpaperStrip()->builtInTiles())
            cells << tile;
        for (WallpaperTile *tile : column->wallpaperStrip()->uploadedTiles())
            cells << tile;
        cells << column->wallpaperStrip()->addPhotoTile();
        state.setCustomBackgroundImage(QImage(m_photoPath));
        state.setCustomBackgroundImagePath(m_photoPath);
        selected = column->wallpaperStrip()->uploadedTiles().value(0);
        break;
    case Grid::plainColors:
        for (PlainColorSwatchButton *swatch : column->plainColors()->swatches())
            cells << swatch;
        state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Rose"), QColor(0xF7B7B2)));
        selected = cells.at(10);
        break;
    case Grid::deviceFrames:
        for (QWidget *button : column->deviceFrames()->buttons())
            cells << button;
        state.setSelectedDeviceFrame(DeviceFrameStyle::iPhone);
        selected = cells.at(2);
        break;
    case Grid::alignment:
        for (AlignmentGlyph *cell : column->controls()->alignmentGrid()->cells())
            cells << cell;
        state.setAlignment(Alignment::bottom);
        selected = cells.at(7);
        break;
    }
    QVERIFY(selected);
    settleLayouts();

    // Once round the window.
    QList<QWidget *> stops;
    for (int i = 0; i < 300; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : w.editor.get(), Qt::Key_Tab);
        focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (stops.contains(focus))
            break;
        stops << focus;
    }
    QList<QWidget *> gridStops;
    for (QWidget *stop : std::as_const(stops)) {
        if (cells.contains(stop))
            gridStops << stop;
    }
    QCOMPARE(gridStops.size(), 1);
    QCOMPARE(gridStops.first(), selected);
    // In the column's order: after the gradients, before the device frames.
    const auto stopIn = [&](const auto &list) {
        for (qsizetype i = 0; i < stops.size(); ++i) {
            for (QWidget *cell : list) {
                if (cell == stops.at(i))
                    return i;
            }
        }
        return qsizetype(-1);
    };
    const qsizetype gradientStop = stopIn(column->gradientGrid()->tiles());
    const qsizetype frameStop = stopIn(column->deviceFrames()->buttons());
    const qsizetype gridStop = stops.indexOf(selected);
    if (grid == Grid::wallpapers)
        QVERIFY(gradientStop < gridStop && gridStop < frameStop);

    // The edges hold the keyboard.
    QCOMPARE(tabTo([&](QWidget *focus) { return focus == selected; }), selected);
    press(Qt::Key_Home);
    QCOMPARE(QApplication::focusWidget(), cells.first());
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), cells.first());
    press(Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), cells.last());
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), cells.last());
    // Moved to and left unchosen: back in, the keyboard is at the selection.
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), cells.at(1));
    press(Qt::Key_Tab);
    QVERIFY(!cells.contains(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), selected);

    // A click chooses and focuses its cell, with no ring; Tab leaves the grid,
    // Shift+Tab comes back to the cell now selected.
    const auto *frame = qApp->findChild<KeyboardFocusFrame *>(QString(), Qt::FindDirectChildrenOnly);
    QWidget *clicked = cells.at(1);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    QCOMPARE(QApplication::focusWidget(), clicked);
    QVERIFY(!frame->ringed());
    press(Qt::Key_Tab);
    QVERIFY(!cells.contains(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), clicked);
    QCOMPARE(frame->ringed(), clicked);
}

void BackdropKeysTest::alignmentCellsWholeInNarrowSidebars_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("the narrowest sidebar the editor shows") << 0;
    QTest::newRow("480 wide, an i3 column of four") << 480;
    QTest::newRow("640 wide, an i3 column of two") << 640;
    QTest::newRow("default size") << 1280;
}

// Tab into the alignment grid, then Right through its cells: each shows
// whole inside the sidebar, the right-hand column too, and wears the whole
// ring.
void BackdropKeysTest::alignmentCellsWholeInNarrowSidebars()
{
    QFETCH(int, windowWidth);
    showAt(QSize(windowWidth ? windowWidth : 480, 760));
    if (!windowWidth) {
        windowWidth = narrowestWindowWithSidebar();
        QVERIFY(windowWidth > 0);
        m_windows->editor->resize(windowWidth, 760);
        settleLayouts();
    }
    AlignmentGrid *grid = sidebar()->controls()->alignmentGrid();
    const QList<AlignmentGlyph *> &cells = grid->cells();
    QCOMPARE(cells.size(), 9);
    m_windows->state.setAlignment(Alignment::topLeading);
    QWidget *first = tabTo([&](QWidget *focus) { return cells.contains(focus); });
    QVERIFY2(first, "Tab never reached the alignment grid");
    QCOMPARE(first, cells.first());
    QStringList faults = faultsOfStop(first);
    for (int i = 1; i < cells.size(); ++i) {
        press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), cells.at(i));
        faults << faultsOfStop(cells.at(i));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("sidebar %1 wide\n").arg(sidebar()->width())
                                          + faults.join(QLatin1Char('\n'))));
}

int BackdropKeysTest::narrowestWindowWithSidebar()
{
    ContentView *editor = m_windows->editor.get();
    int narrowest = 0;
    for (int width = 520; width >= 300; --width) {
        editor->resize(width, 760);
        settleLayouts();
        if (!sidebar()->isVisible())
            break;
        narrowest = width;
    }
    return narrowest;
}

QList<QWidget *> BackdropKeysTest::gridCells() const
{
    InspectorSidebar *column = sidebar();
    QList<QWidget *> cells;
    for (GradientTile *tile : column->gradientGrid()->tiles())
        cells << tile;
    for (WallpaperTile *tile : column->wallpaperStrip()->builtInTiles())
        cells << tile;
    for (WallpaperTile *tile : column->wallpaperStrip()->uploadedTiles())
        cells << tile;
    cells << column->wallpaperStrip()->addPhotoTile();
    for (StyledButton *button : column->deviceFrames()->buttons())
        cells << button;
    for (PlainColorSwatchButton *swatch : column->plainColors()->swatches())
        cells << swatch;
    for (AlignmentGlyph *cell : column->controls()->alignmentGrid()->cells())
        cells << cell;
    return cells;
}

// Window by window from 520 points down: wherever the editor shows the
// sidebar, every cell of its grids is whole across (inside its grid, its
// section and the sidebar's view); too narrow for that, the sidebar gives
// way altogether. An i3 column of four on a 1920 screen still has it.
void BackdropKeysTest::narrowSidebarShowsItsCellsWholeOrGivesWay()
{
    showAt(QSize(520, 760));
    m_windows->state.setUploadedWallpapers({});
    m_windows->state.addUploadedWallpaper(QImage(m_photoPath), m_photoPath);
    ContentView *editor = m_windows->editor.get();
    QWidget *viewport = sidebar()->scrollArea()->viewport();
    QStringList faults;
    bool hidden = false;
    for (int width = 520; width >= 300; width -= 3) {
        editor->resize(width, 760);
        settleLayouts();
        if (!sidebar()->isVisible()) {
            hidden = true;
            continue;
        }
        if (hidden)
            faults << QStringLiteral("%1 wide: the sidebar came back").arg(width);
        for (QWidget *cell : gridCells()) {
            const QRect place = placeIn(editor, cell);
            for (QWidget *w = cell->parentWidget(); w; w = w->parentWidget()) {
                const QRect around = placeIn(editor, w);
                if (place.left() < around.left() || place.right() > around.right()) {
                    faults << QStringLiteral("%1 wide (sidebar %2): %3 \"%4\" cut by its %5")
                                  .arg(width)
                                  .arg(sidebar()->width())
                                  .arg(QString::fromLatin1(cell->metaObject()->className()),
                                       cell->accessibleName().isEmpty() ? cell->toolTip() : cell->accessibleName(),
                                       QString::fromLatin1(w->metaObject()->className()));
                    break;
                }
                if (w == viewport)
                    break;
            }
        }
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 30).join(QLatin1Char('\n'))));
    QVERIFY(hidden);
    editor->resize(480, 760);
    settleLayouts();
    QVERIFY(sidebar()->isVisible());
}

QTEST_MAIN(BackdropKeysTest)
#include "tst_backdropkeys.moc"
