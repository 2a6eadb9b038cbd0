// The inspector column and its background sections on real stores: grid
// columns at the column's two widths, the writes of every background click
// in order, the selection marks, the background-video machine with a
// scripted frame reader, uploaded photos and texts from data.
#include "canvas/SectionTitle.h"
#include "canvas/StyledButton.h"
#include "inspector/AnnotationControls.h"
#include "inspector/DeviceFramePicker.h"
#include "inspector/LayoutControls.h"
#include "inspector/PresetHeader.h"
#include "inspector/RecentCaptures.h"
#include "inspector/GlassButton.h"
#include "inspector/GradientGrid.h"
#include "inspector/GradientTile.h"
#include "inspector/MotionBackgroundSection.h"
#include "inspector/PlainColorSwatchButton.h"
#include "inspector/PlainColorSwatches.h"
#include "inspector/WallpaperStrip.h"
#include "inspector/WallpaperTile.h"
#include "platform/QtOpenPanels.h"
#include "model/UploadedWallpapers.h"
#include "model/WallpaperPreset.h"

#include "SidebarFixture.h"
#include "support/ManualScheduler.h"
#include "support/ModalDialog.h"
#include "model/SignalLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTimer>
#include <QScrollArea>
#include <QSet>
#include <QTextDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A column set by name, for table rows.
AdaptiveGridLayout::Columns columnSet(const QString &name)
{
    // Maps a data row's set name to one of the sidebar's column sets. Any other name, "swatches"
    // included, falls back to the swatch columns.
    if (name == QLatin1String("gradients"))
        return InspectorSidebar::gradientColumns;
    if (name == QLatin1String("thumbnails"))
        return InspectorSidebar::thumbnailColumns;
    if (name == QLatin1String("frames"))
        return InspectorSidebar::frameColumns;
    return InspectorSidebar::swatchColumns;
}

// How many columns and rows the widgets occupy, read from where they lie.
QPair<int, int> occupied(const QList<QWidget *> &widgets)
{
    // Counts distinct left edges and distinct top edges. The result is a column and row count only
    // when the widgets sit in an aligned grid, where tiles in one column share an x.
    QSet<int> xs, ys;
    for (QWidget *w : widgets) {
        // Uses isVisibleTo the window rather than isVisible, so a hidden widget adds no column or
        // row even while the window itself is not shown.
        if (w->isVisibleTo(w->window())) {
            xs.insert(w->x());
            ys.insert(w->y());
        }
    }
    // Returned as (columns, rows). For example, 14 tiles in 3 columns give 3 distinct x values and
    // 5 distinct y values.
    return {int(xs.size()), int(ys.size())};
}

// Widens a list of some widget subclass into QList<QWidget *>, since QList<T *> does not convert
// to it implicitly. Both occupied() and the item lists take the common type.
template <typename T>
QList<QWidget *> widgets(const QList<T *> &list)
{
    QList<QWidget *> out;
    for (T *item : list)
        out << item;
    return out;
}

// What a tooltip shows once its text is laid out.
QString shownText(const QString &tooltip)
{
    // Lays the tooltip out as Qt does for tooltips: as rich text when mightBeRichText says so, as
    // plain text otherwise. It then reads back the characters a reader would see, so a name
    // holding markup comes back unchanged only if the tooltip escaped it.
    QTextDocument document;
    if (Qt::mightBeRichText(tooltip))
        document.setHtml(tooltip);
    else
        document.setPlainText(tooltip);
    return document.toPlainText();
}

QString writePicture(const QString &folder, const QString &name, const QSize &size, const QColor &color)
{
    // An RGB32 fill gives a picture of one flat colour, so any pixel tells which file was read.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = folder + QLatin1Char('/') + name;
    // Returns an empty path when saving fails, which is why callers that need the file check
    // isEmpty.
    if (!image.save(path, "PNG"))
        return {};
    return path;
}

} // namespace

class TestInspectorSidebar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void columnCounts_data();
    void columnCounts();
    void gridsAtTheColumnsWidths_data();
    void gridsAtTheColumnsWidths();
    void itemsInOrder();
    void contentIsAsTallAsItsSections_data();
    void contentIsAsTallAsItsSections();
    void lowerSectionsWaitForTheSchedulersTurn_data();
    void lowerSectionsWaitForTheSchedulersTurn();

    void backgroundClicksWriteInOrder_data();
    void backgroundClicksWriteInOrder();
    void noneAppliesTheBareLookOnly();
    void deviceFrameClickWritesOnlyTheFrame();

    void rings_data();
    void rings();
    void presetApplyRepaintsWithoutRebuilding();
    void addPhotoSymbolFollowsTheBackgroundPicture();

    void videoLoadEnds_data();
    void videoLoadEnds();
    void newerVideoSupersedesTheLoadingOne();
    void backgroundChoicesCancelTheLoad_data();
    void backgroundChoicesCancelTheLoad();
    void noneAndACancelledPanelDoNotCancel_data();
    void noneAndACancelledPanelDoNotCancel();
    void removeAndLoopControls();
    void panelsAskWithTheirTitlesAndTypes();
    void openPanelShowsItsTitleAndAcceptLabel();
    void choosersOpenInTheirKindsFolderThenWhereTheLastFileWas_data();
    void choosersOpenInTheirKindsFolderThenWhereTheLastFileWas();
    void openPanelOpensInItsStartFolderElseHome_data();
    void openPanelOpensInItsStartFolderElseHome();

    void uploadedPhotosKeepEightNewestFirst();
    void samePhotoTwiceIsOneEntry();
    void photosThatDoNotDecodeChangeNothing();
    void largePhotoDecodes();
    void missingWallpapersGetNoTile();
    void wallpaperPicturesArriveWithTheStrip();
    void undecodableWallpaperGetsNoTile_data();
    void undecodableWallpaperGetsNoTile();
    void replacedWallpaperFileIsReadAgain();
    void namesAreShownLiterally();

    void look();

private:
    // Shows the fixture's column at the given width and waits until it is on screen.
    void showAt(int width);
    void startVideoLoad(const QString &path, std::chrono::milliseconds stall, const QImage &frame);

    // The store, state, sidebar, scripted panels and frame reader that each test works against. It
    // is rebuilt for every test function and every data row.
    std::unique_ptr<SidebarFixture> f;
    // Holds the pictures and folders a test writes; it is deleted with its contents in cleanup.
    std::unique_ptr<QTemporaryDir> m_files;
};

void TestInspectorSidebar::init()
{
    // Qt Test calls init before each test function and each of its data rows, so no uploaded
    // photo, queued panel answer or state value carries over from an earlier run.
    f = std::make_unique<SidebarFixture>();
    m_files = std::make_unique<QTemporaryDir>();
}

void TestInspectorSidebar::cleanup()
{
    // The fixture is released first, so nothing in it still refers to the temporary folder's files
    // when the folder is removed.
    f.reset();
    m_files.reset();
}

void TestInspectorSidebar::showAt(int width)
{
    // 2400 points high so every section lies inside the column and none waits on scrolling; only
    // the width decides the grid column counts.
    f->sidebar->resize(width, 2400);
    f->sidebar->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->sidebar.get()));
    // Lets queued layout requests run, so geometry read right after the call matches the new
    // width.
    QCoreApplication::processEvents();
}

void TestInspectorSidebar::startVideoLoad(const QString &path, std::chrono::milliseconds stall, const QImage &frame)
{
    // The reader's stall and frame must be set before the click, because the click starts the
    // reading. The queued panel answer is taken as the chosen video, and a null frame makes the
    // reading yield no picture.
    f->reader.stall = stall;
    f->reader.image = frame;
    f->panels.answers << path;
    f->sidebar->motionBackgrounds()->uploadButton()->click();
}

// ---- Grids ----

void TestInspectorSidebar::columnCounts_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qreal>("columnWidth");

    // Content widths of the narrowest (224) and widest (310) column; the
    // frame card loses 6 points on each side.
    QTest::newRow("gradients narrow") << "gradients" << 196.0 << 3 << (196.0 - 20) / 3;
    // Gradient columns leave 10 between them. At 196 (224 less 14 on each side), three columns
    // share it after two gaps, each (196 − 20) / 3 ≈ 58.67. At 282 (310 − 28), five columns leave
    // four gaps, 40 in all.
    QTest::newRow("gradients wide") << "gradients" << 282.0 << 5 << (282.0 - 40) / 5;
    // Swatch columns leave 8 between them. At 196, five columns after four gaps give (196 − 32) /
    // 5 = 32.8 each. At 282, seven columns after six gaps give (282 − 48) / 7 ≈ 33.43.
    QTest::newRow("swatches narrow") << "swatches" << 196.0 << 5 << (196.0 - 32) / 5;
    QTest::newRow("swatches wide") << "swatches" << 282.0 << 7 << (282.0 - 48) / 7;
    // With gaps of 8, four thumbnail columns at 196 get (196 − 24) / 4 = 43 each. The wide row
    // expects a fixed 48.
    QTest::newRow("thumbnails narrow") << "thumbnails" << 196.0 << 4 << 43.0;
    QTest::newRow("thumbnails wide") << "thumbnails" << 282.0 << 5 << 48.0;
    // The frame rows use 184 and 270: the content widths less the card's 6 on each side. At 184,
    // four columns get (184 − 24) / 4 = 40.
    QTest::newRow("frames narrow") << "frames" << 184.0 << 4 << 40.0;
    // At 270, six frame columns after five gaps of 8 get (270 − 40) / 6 ≈ 38.33 each.
    QTest::newRow("frames wide") << "frames" << 270.0 << 6 << (270.0 - 40) / 6;
    // At 165, four swatch columns after three gaps of 8 would get (165 − 24) / 4 = 35.25 each. The
    // row expects 34, the cap its name refers to.
    QTest::newRow("swatches capped at the maximum") << "swatches" << 165.0 << 4 << 34.0;
    // A width too narrow for one gradient column still yields one column as wide as the whole
    // width, never zero columns.
    QTest::newRow("narrower than one column") << "gradients" << 20.0 << 1 << 20.0;
}

void TestInspectorSidebar::columnCounts()
{
    QFETCH(QString, set);
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QFETCH(qreal, columnWidth);
    const AdaptiveGridLayout::Columns c = columnSet(set);
    QCOMPARE(c.count(width), columns);
    QCOMPARE(c.width(width), columnWidth);
}

void TestInspectorSidebar::gridsAtTheColumnsWidths_data()
{
    QTest::addColumn<int>("sidebarWidth");
    QTest::addColumn<int>("gradientColumns");
    QTest::addColumn<int>("gradientRows");
    QTest::addColumn<int>("swatchColumns");
    QTest::addColumn<int>("swatchRows");
    QTest::addColumn<int>("thumbnailColumns");
    QTest::addColumn<int>("frameColumns");
    QTest::addColumn<int>("frameRows");

    // At 224, the 14 gradient tiles take 3 columns and 5 rows (14 / 3 rounded up); at 310 they
    // take 5 columns and 3 rows. The 5 frame buttons take 4 columns and 2 rows narrow. Wide, they
    // fill only 5 of the 6 columns in a single row, hence 5 and 1.
    QTest::newRow("narrowest") << 224 << 3 << 5 << 5 << 4 << 4 << 4 << 2;
    QTest::newRow("widest") << 310 << 5 << 3 << 7 << 3 << 5 << 5 << 1;
}

void TestInspectorSidebar::gridsAtTheColumnsWidths()
{
    QFETCH(int, sidebarWidth);
    showAt(sidebarWidth);
    InspectorSidebar *s = f->sidebar.get();
    // The content must be exactly as wide as the column, so the 14-point margins checked below are
    // measured against the column's width.
    QCOMPARE(s->content()->width(), sidebarWidth);

    const auto gradients = occupied(widgets(s->gradientGrid()->tiles()));
    QTEST(gradients.first, "gradientColumns");
    QTEST(gradients.second, "gradientRows");
    const auto swatches = occupied(widgets(s->plainColors()->swatches()));
    QTEST(swatches.first, "swatchColumns");
    QTEST(swatches.second, "swatchRows");
    QList<QWidget *> thumbnails = widgets(s->wallpaperStrip()->builtInTiles());
    thumbnails << s->wallpaperStrip()->addPhotoTile();
    // The five built-in wallpapers plus the add tile make six thumbnails.
    QCOMPARE(thumbnails.size(), 6);
    QTEST(occupied(thumbnails).first, "thumbnailColumns");
    const auto frames = occupied(widgets(s->deviceFrames()->buttons()));
    QTEST(frames.first, "frameColumns");
    QTEST(frames.second, "frameRows");

    // Tiles stay inside the content margins and as wide as their columns.
    for (GradientTile *tile : s->gradientGrid()->tiles()) {
        // Maps the tile's origin into content coordinates, since tiles sit inside the grid widget.
        // right() is the last pixel column, so it must stay under width − 14.
        const QRect r(tile->mapTo(s->content(), QPoint(0, 0)), tile->size());
        QVERIFY2(r.left() >= 14 && r.right() < sidebarWidth - 14, qPrintable(QString::number(r.right())));
        // Every gradient tile is 46 high, whatever the width.
        QCOMPARE(r.height(), 46);
    }
}

void TestInspectorSidebar::itemsInOrder()
{
    // 260 lies between the two end widths, so no check here depends on an edge width.
    showAt(260);
    InspectorSidebar *s = f->sidebar.get();
    QList<QWidget *> items;
    items << s->presetHeader() << s->noneButton() << s->gradientsHeader() << s->gradientGrid()
          << s->wallpaperStrip() << s->deviceFrames() << s->motionBackgrounds() << s->plainColors()
          << s->controls() << s->annotationControls() << s->history();
    // Items side by side share a y, hence >= rather than >.
    int lastTop = -1;
    for (QWidget *item : items) {
        // Every item is a direct child of the content, never nested inside another section.
        QCOMPARE(item->parentWidget(), s->content());
        QVERIFY(item->y() >= lastTop);
        lastTop = item->y();
    }
    QCOMPARE(s->noneButton()->label(), QStringLiteral("None"));
    QCOMPARE(s->gradientsHeader()->title(), QStringLiteral("Gradients"));
    QCOMPARE(s->gradientsHeader()->trailing(), std::optional<QString>(QStringLiteral("Show less")));
    QCOMPARE(s->wallpaperStrip()->header()->title(), QStringLiteral("Wallpapers"));
    QCOMPARE(s->deviceFrames()->header()->title(), QStringLiteral("Device frame"));
    QCOMPARE(s->motionBackgrounds()->header()->title(), QStringLiteral("Motion background"));
    QCOMPARE(s->plainColors()->header()->title(), QStringLiteral("Plain color"));
    // 16 points between the gradients header and its grid, 14 inside the edge.
    QCOMPARE(s->gradientGrid()->y() - s->gradientsHeader()->geometry().bottom() - 1, 16);
    QCOMPARE(s->noneButton()->x(), 14);
    // 14 on the left and 260 − 28 = 232 wide leaves 14 on the right as well.
    QCOMPARE(s->noneButton()->width(), 260 - 28);
    // Only the first fourteen backdrops, in catalogue order.
    const QList<GradientTile *> &tiles = s->gradientGrid()->tiles();
    // The grid shows exactly 14 tiles, however many the catalogue holds.
    QCOMPARE(tiles.size(), 14);
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles.at(i)->preset(), BackdropPreset::gradients().at(i));
    // The column's own fill shows between the items, and the hairline along
    // its right edge is lighter.
    const QImage picture = s->grab().toImage();
    // Halfway across the column and 8 above the grid, inside the 16-point gap under the gradients
    // header, where only the column's fill is painted.
    const QPoint gap(s->width() / 2, s->gradientGrid()->y() - 8);
    QCOMPARE(QColor(picture.pixel(gap)), QColor(0x17, 0x18, 0x1A));
    // The last pixel column, at the same height, must be lighter by qGray than the fill.
    QVERIFY(qGray(picture.pixel(s->width() - 1, gap.y())) > qGray(picture.pixel(gap)));
    // Both bars are always off: the content scrolls without showing a bar.
    QCOMPARE(s->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(s->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestInspectorSidebar::contentIsAsTallAsItsSections_data()
{
    QTest::addColumn<int>("sidebarWidth");
    // The column in windows 920, 1280 and 1400 points wide.
    QTest::newRow("224") << 224;
    QTest::newRow("294") << 294;
    QTest::newRow("310") << 310;
}

void TestInspectorSidebar::contentIsAsTallAsItsSections()
{
    QFETCH(int, sidebarWidth);
    // Two captures give the history section entries, so its height is not that of an empty list.
    f->capture();
    f->capture();
    InspectorSidebar *s = f->sidebar.get();
    // Lower than its content, so the column scrolls.
    s->resize(sidebarWidth, 500);
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s));
    QCoreApplication::processEvents();
    // The scrolled content ends 14 points below the capture history: a
    // grid that reported its height with a single column made it longer.
    const int end = s->history()->geometry().bottom() + 1 + InspectorSidebar::margin;
    // Allows one point for rounding between the content's height and the computed end of the
    // sections.
    QVERIFY2(std::abs(s->content()->height() - end) <= 1,
             qPrintable(QStringLiteral("%1 high, its sections end at %2").arg(s->content()->height()).arg(end)));
    // Every grid is as high as its rows at the width it was given.
    for (QWidget *grid : QList<QWidget *>{s->gradientGrid(), s->plainColors(), s->wallpaperStrip(), s->deviceFrames()})
        QCOMPARE(grid->height(), grid->heightForWidth(grid->width()));
}

// Counts the moves, resizes and repaints of the widgets it watches.
class GeometryWatch : public QObject
{
public:
    // Move and Resize events seen since the filter was installed.
    int changes = 0;
    // Paint events seen since the filter was installed.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            ++changes;
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returns false so every event still reaches its widget; the watch only counts.
        return false;
    }
};

void TestInspectorSidebar::lowerSectionsWaitForTheSchedulersTurn_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("every section within the column") << 2400;
    // The column of the editor at its opening size: the lower sections only
    // fit once it scrolls.
    QTest::newRow("the editor's opening height") << 801;
}

void TestInspectorSidebar::lowerSectionsWaitForTheSchedulersTurn()
{
    QFETCH(int, height);
    // The fixture's column has no scheduler: every section from the start.
    showAt(294);
    InspectorSidebar *complete = f->sidebar.get();
    ManualScheduler scheduler;
    // A copy of the fixture's context that differs only in its scheduler. The held column matches
    // the complete one in everything except when its lower sections arrive.
    InspectorContext context = f->context;
    context.scheduler = &scheduler;
    // Built against the same state and store as the fixture's column, so both show the same data.
    InspectorSidebar held(context);
    held.resize(294, height);
    held.show();
    QVERIFY(QTest::qWaitForWindowExposed(&held));
    QCoreApplication::processEvents();

    auto items = [](const InspectorSidebar *s) {
        return QList<QWidget *>{s->presetHeader(), s->noneButton(),        s->gradientsHeader(),
                                s->gradientGrid(), s->wallpaperStrip(),    s->deviceFrames(),
                                s->motionBackgrounds(), s->plainColors(), s->controls(),
                                s->annotationControls(), s->history()};
    };
    const QList<QWidget *> heldItems = items(&held), completeItems = items(complete);
    // Indices 0 to 7, from the preset header down to the plain colours, show at once. Indices 8 to
    // 10 wait for the scheduler's turn.
    const qsizetype lower = 8; // the layout controls and what follows them
    for (qsizetype i = 0; i < heldItems.size(); ++i) {
        // Until the turn runs, a held item is hidden exactly when its index is 8 or more. The
        // visible ones must already stand where the complete column puts them.
        QCOMPARE(heldItems[i]->isVisible(), i < lower);
        if (i < lower)
            QCOMPARE(heldItems[i]->geometry(), completeItems[i]->geometry());
    }
    // The first screenful looks as the complete column's does.
    const QRect upper(0, 0, 294, std::min(complete->plainColors()->geometry().bottom() + 1, held.height()));
    QCOMPARE(held.grab(upper).toImage(), complete->grab(upper).toImage());

    // The sections on screen stay where they are while the others arrive,
    // not squeezed into the column's old height for a moment; those at the
    // top, where the new sections stood before they were ever laid out, are
    // not drawn again. (The motion background section is: a decoration of
    // the arriving sections marks it when their first move and resize are
    // delivered.)
    GeometryWatch geometry, top;
    // Watches moves and resizes of every section that was visible before the turn.
    for (qsizetype i = 0; i < lower; ++i)
        heldItems[i]->installEventFilter(&geometry);
    // Indices 0 to 5, from the preset header down to the device frames, must not repaint while the
    // new sections arrive.
    const qsizetype topmost = 6; // down to the device frames
    for (qsizetype i = 0; i < topmost; ++i)
        heldItems[i]->installEventFilter(&top);
    // Runs one queued turn; at least one task must have been waiting for it.
    QVERIFY(scheduler.runNextTurn() >= 1);
    QCoreApplication::processEvents();
    // No section that was already on screen moved or resized during the arrival.
    QCOMPARE(geometry.changes, 0);
    QCOMPARE(top.paints, 0);
    for (qsizetype i = 0; i < heldItems.size(); ++i) {
        QVERIFY(heldItems[i]->isVisible());
        QCOMPARE(heldItems[i]->geometry(), completeItems[i]->geometry());
    }
    // The content reaches to the last section (and, in a column as tall as
    // the complete one, is as tall as its content).
    QVERIFY(held.content()->height() > held.history()->geometry().bottom());
    if (height == 2400)
        QCOMPARE(held.content()->height(), complete->content()->height());
}

// ---- Clicks ----

void TestInspectorSidebar::backgroundClicksWriteInOrder_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("changes");

    // The expected change signals, in the order SignalLog records them. The gradient and swatch
    // rows share this list.
    const QStringList backdrop{"customBackgroundImageChanged", "customBackgroundImagePathChanged",
                               "customBackgroundVideoPathChanged", "loopingBackgroundsChanged",
                               "selectedWallpaperIDChanged", "selectedPresetChanged"};
    QTest::newRow("gradient tile") << "gradient" << backdrop;
    QTest::newRow("plain swatch") << "swatch" << backdrop;
    // Built-in wallpapers and uploaded photos write the same six signals in the same order as
    // backdrops.
    QTest::newRow("built-in wallpaper")
        << "wallpaper"
        << QStringList{"customBackgroundImageChanged", "customBackgroundImagePathChanged",
                       "customBackgroundVideoPathChanged", "loopingBackgroundsChanged", "selectedWallpaperIDChanged",
                       "selectedPresetChanged"};
    QTest::newRow("uploaded photo")
        << "uploaded"
        << QStringList{"customBackgroundImageChanged", "customBackgroundImagePathChanged",
                       "customBackgroundVideoPathChanged", "loopingBackgroundsChanged", "selectedWallpaperIDChanged",
                       "selectedPresetChanged"};
    // A new photo writes the wallpaper id before the video path and looping flag. It adds
    // uploadedWallpapersChanged last, as the photo joins the list.
    QTest::newRow("new photo")
        << "photo"
        << QStringList{"customBackgroundImageChanged", "customBackgroundImagePathChanged",
                       "selectedWallpaperIDChanged", "customBackgroundVideoPathChanged", "loopingBackgroundsChanged",
                       "selectedPresetChanged", "uploadedWallpapersChanged"};
}

void TestInspectorSidebar::backgroundClicksWriteInOrder()
{
    QFETCH(QString, click);
    QFETCH(QStringList, changes);
    EditorState &state = f->state;
    InspectorSidebar *s = f->sidebar.get();

    // An uploaded photo to click, then a state in which every background
    // property holds something else, so each write shows as a change.
    const QString older = writePicture(m_files->path(), "older.png", QSize(20, 10), Qt::darkGreen);
    // One upload exists before logging starts, so the uploaded row has a tile to click and this
    // addition is not logged.
    state.addUploadedWallpaper(QImage(older), older);
    // Each of these background values differs from anything a click writes, so every write logs a
    // change.
    state.setCustomBackgroundImage(QImage(8, 8, QImage::Format_RGB32));
    state.setCustomBackgroundImagePath(QStringLiteral("/elsewhere.png"));
    state.setCustomBackgroundVideoPath(QStringLiteral("/elsewhere.mp4"));
    state.setLoopingBackgrounds(true);
    state.setSelectedWallpaperID(QStringLiteral("elsewhere"));
    state.setSelectedPreset(BackdropPreset::plain(QStringLiteral("Other"), Qt::red));
    // The device frame, padding and status get values that are checked at the end; no background
    // click may touch them.
    state.setSelectedDeviceFrame(DeviceFrameStyle::iPad);
    state.setPadding(33);
    f->store->setStatus(QStringLiteral("Before"));

    // Logging starts only here, so the setup writes above are not counted.
    SignalLog log(&state);
    if (click == QLatin1String("gradient")) {
        s->gradientGrid()->tiles().at(2)->click();
        QCOMPARE(state.selectedPreset(), BackdropPreset::gradients().at(2));
        // A gradient click also clears the custom picture.
        QVERIFY(state.customBackgroundImage().isNull());
    } else if (click == QLatin1String("swatch")) {
        s->plainColors()->swatches().at(10)->click();
        // The eleventh swatch is expected to be Rose: a plain preset with a single colour.
        QCOMPARE(state.selectedPreset().name, QStringLiteral("Rose"));
        QVERIFY(state.selectedPreset().isPlain);
        QCOMPARE(state.selectedPreset().colors, QList<QColor>{QColor(0xF7, 0xB7, 0xB2)});
    } else if (click == QLatin1String("wallpaper")) {
        s->wallpaperStrip()->builtInTiles().at(1)->click();
        QCOMPARE(state.selectedWallpaperID(), std::optional<QString>(QStringLiteral("aurora-silk")));
        // Compared by size: the state holds the full-size picture of the second built-in
        // wallpaper.
        QCOMPARE(state.customBackgroundImage().size(), WallpaperPreset::presets().at(1).image().size());
        QCOMPARE(state.selectedPreset(), BackdropPreset::none());
    } else if (click == QLatin1String("uploaded")) {
        s->wallpaperStrip()->uploadedTiles().at(0)->click();
        QCOMPARE(state.customBackgroundImagePath(), std::optional<QString>(older));
        QCOMPARE(state.customBackgroundImage().size(), QSize(20, 10));
        // Clicking an existing upload adds no second entry.
        QCOMPARE(state.uploadedWallpapers().size(), 1);
    } else {
        const QString photo = writePicture(m_files->path(), "photo.png", QSize(30, 12), Qt::blue);
        // The queued answer is the file the scripted photo panel returns on the next click.
        f->panels.answers << photo;
        s->wallpaperStrip()->addPhotoTile()->click();
        QCOMPARE(state.customBackgroundImagePath(), std::optional<QString>(photo));
        // The new photo goes to the front of the uploaded list.
        QCOMPARE(state.uploadedWallpapers().constFirst().path, photo);
    }
    QCOMPARE(log.changes(), changes);
    // Whatever the row, the non-background values and the status stay as set before.
    QCOMPARE(state.selectedDeviceFrame(), DeviceFrameStyle::iPad);
    QCOMPARE(state.padding(), 33.0);
    QCOMPARE(f->store->status(), QStringLiteral("Before"));
}

void TestInspectorSidebar::noneAppliesTheBareLookOnly()
{
    EditorState &state = f->state;
    // Each of these values is one that None either resets or must leave alone.
    state.setSelectedPreset(BackdropPreset::gradients().at(4));
    state.setSelectedDeviceFrame(DeviceFrameStyle::macBook);
    state.setPadding(50);
    state.setRatio(QStringLiteral("4:3"));
    state.setAnnotationStroke(9);
    f->sidebar->noneButton()->click();
    QCOMPARE(state.selectedPreset(), BackdropPreset::none());
    QCOMPARE(state.selectedDeviceFrame(), DeviceFrameStyle::none);
    QCOMPARE(state.padding(), 0.0);
    QCOMPARE(state.ratio(), QStringLiteral("Auto"));
    // The annotation stroke is not part of the look that None resets, so it keeps its 9.
    QCOMPARE(state.annotationStroke(), 9.0);
    for (GradientTile *tile : f->sidebar->gradientGrid()->tiles())
        QVERIFY(!tile->isSelected());
    for (PlainColorSwatchButton *swatch : f->sidebar->plainColors()->swatches())
        QVERIFY2(!swatch->isSelected(), qPrintable(swatch->name()));
    // The first device frame button stands for no frame.
    QCOMPARE(f->sidebar->deviceFrames()->buttons().at(0)->toolTip(), QStringLiteral("None"));
}

void TestInspectorSidebar::deviceFrameClickWritesOnlyTheFrame()
{
    DeviceFramePicker *picker = f->sidebar->deviceFrames();
    // The expected tooltips in button order; the button count must match as well.
    const QStringList tooltips{"None", "MacBook", "iPhone", "iPad", "Browser"};
    QCOMPARE(picker->buttons().size(), tooltips.size());
    for (int i = 0; i < picker->buttons().size(); ++i) {
        StyledButton *button = picker->buttons().at(i);
        QCOMPARE(button->toolTip(), tooltips.at(i));
        // Each button's symbol comes from its style through the free symbol() function.
        QCOMPARE(button->symbol(), symbol(picker->styles().at(i)));
    }
    // A preset is set first, so a frame click that rewrote the preset would log a change.
    f->state.setSelectedPreset(BackdropPreset::gradients().at(0));
    SignalLog log(&f->state);
    picker->buttons().at(2)->click();
    QCOMPARE(log.changes(), QStringList{"selectedDeviceFrameChanged"});
    QCOMPARE(f->state.selectedDeviceFrame(), DeviceFrameStyle::iPhone);
    // Exactly the chosen one is highlighted; choosing it again changes nothing.
    for (int i = 0; i < picker->buttons().size(); ++i)
        QCOMPARE(std::get<IconButtonStyle>(picker->buttons().at(i)->buttonStyle()).isSelected, i == 2);
    log.clear();
    picker->buttons().at(2)->click();
    // Choosing the selected frame again emits no change signal at all.
    QVERIFY(log.changes().isEmpty());
}

// ---- Selection marks ----

void TestInspectorSidebar::rings_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("ringedGradient");
    QTest::addColumn<QString>("ringedSwatch");

    // ringedGradient −1 means no gradient tile is ringed; an empty ringedSwatch means no swatch
    // is.
    QTest::newRow("catalogue gradient") << "catalogue" << 5 << QString();
    // Same name, colours and plainness but a new identity gets no ring, so gradient rings follow
    // identity rather than contents.
    QTest::newRow("same name and colours, other identity") << "lookalike" << -1 << QString();
    // Signal found by name carries the catalogue identity of the fourteenth tile, index 13.
    QTest::newRow("gradient restored by name") << "byName:Signal" << 13 << QString();
    // Plain Dark is found by name, yet it rings no tile and no swatch.
    QTest::newRow("plain tone Plain Dark by name") << "byName:Plain Dark" << -1 << QString();
    QTest::newRow("swatch restored by name") << "byName:Sage" << -1 << QStringLiteral("Sage");
    QTest::newRow("None") << "none" << -1 << QString();
    // Each click on the same swatch gives the preset a new identity, yet the swatch stays ringed,
    // unlike a gradient.
    QTest::newRow("swatch clicked twice") << "swatchTwice" << -1 << QStringLiteral("Lilac");
    // A non-plain preset with a swatch's name rings no swatch, so a name alone does not select
    // one.
    QTest::newRow("gradient named like a swatch") << "gradientNamedBlue" << -1 << QString();
}

void TestInspectorSidebar::rings()
{
    QFETCH(QString, selection);
    QFETCH(int, ringedGradient);
    QFETCH(QString, ringedSwatch);
    EditorState &state = f->state;
    InspectorSidebar *s = f->sidebar.get();
    // Starts with gradient 1 ringed, so every row must move or clear the ring.
    state.setSelectedPreset(BackdropPreset::gradients().at(1));

    if (selection == QLatin1String("catalogue")) {
        state.setSelectedPreset(BackdropPreset::gradients().at(5));
    } else if (selection == QLatin1String("lookalike")) {
        const BackdropPreset &entry = BackdropPreset::gradients().at(5);
        state.setSelectedPreset(BackdropPreset(entry.name, entry.colors, entry.isPlain));
    } else if (selection.startsWith(QLatin1String("byName:"))) {
        // mid(7) drops the "byName:" prefix.
        const std::optional<BackdropPreset> found = BackdropPreset::preset(selection.mid(7));
        QVERIFY(found);
        state.setSelectedPreset(*found);
    } else if (selection == QLatin1String("none")) {
        s->noneButton()->click();
    } else if (selection == QLatin1String("swatchTwice")) {
        s->plainColors()->swatches().at(15)->click();
        const QUuid first = state.selectedPreset().id;
        s->plainColors()->swatches().at(15)->click();
        QVERIFY(state.selectedPreset().id != first);
    } else {
        state.setSelectedPreset(BackdropPreset(QStringLiteral("Blue"), {Qt::blue, Qt::cyan}, false));
    }

    const QList<GradientTile *> &tiles = s->gradientGrid()->tiles();
    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(tiles.at(i)->isSelected(), i == ringedGradient);
    for (PlainColorSwatchButton *swatch : s->plainColors()->swatches())
        QCOMPARE(swatch->isSelected(), swatch->name() == ringedSwatch);
}

void TestInspectorSidebar::presetApplyRepaintsWithoutRebuilding()
{
    showAt(280);
    const QString photo = writePicture(m_files->path(), "kept.png", QSize(16, 16), Qt::yellow);
    f->state.addUploadedWallpaper(QImage(photo), photo);
    // Snapshot of every child widget, compared at the end to show that applying presets creates
    // and deletes none.
    const QList<QWidget *> before = f->sidebar->findChildren<QWidget *>();

    EditorPresetSettings preset = f->state.presetSettings();
    preset.selectedPresetName = QStringLiteral("Signal");
    preset.selectedWallpaperID = QStringLiteral("warm-haze");
    preset.padding = 300; // beyond every control's range: stored as given
    preset.ratio = QStringLiteral("4:3");
    f->state.applyPresetSettings(preset);
    QCoreApplication::processEvents();
    // warm-haze is expected on the third built-in tile, and the uploaded photo's tile stays
    // unringed.
    QVERIFY(f->sidebar->wallpaperStrip()->builtInTiles().at(2)->isSelected());
    QVERIFY(!f->sidebar->wallpaperStrip()->uploadedTiles().at(0)->isSelected());

    // Without a wallpaper id, the named gradient Signal takes the ring at index 13 and the
    // wallpaper loses it.
    preset.selectedWallpaperID.reset();
    f->state.applyPresetSettings(preset);
    QCoreApplication::processEvents();
    QVERIFY(f->sidebar->gradientGrid()->tiles().at(13)->isSelected());
    QVERIFY(!f->sidebar->wallpaperStrip()->builtInTiles().at(2)->isSelected());

    QCOMPARE(f->sidebar->findChildren<QWidget *>(), before);
    QCOMPARE(f->state.padding(), 300.0);
}

void TestInspectorSidebar::addPhotoSymbolFollowsTheBackgroundPicture()
{
    GlassButton *add = f->sidebar->wallpaperStrip()->addPhotoTile();
    // Shows "plus" while no background picture is set and "photo.badge.plus" once one is; None
    // brings back "plus".
    QCOMPARE(add->symbol(), QStringLiteral("plus"));
    QCOMPARE(add->toolTip(), QStringLiteral("Use your own photo as the background"));
    f->sidebar->wallpaperStrip()->builtInTiles().at(0)->click();
    QCOMPARE(add->symbol(), QStringLiteral("photo.badge.plus"));
    f->sidebar->noneButton()->click();
    QCOMPARE(add->symbol(), QStringLiteral("plus"));
    // A ready video's first frame is a background picture too.
    startVideoLoad(QStringLiteral("/videos/clip.mp4"), 0ms, QImage(64, 36, QImage::Format_RGB32));
    // QTRY polls because the frame arrives asynchronously, even with no stall.
    QTRY_COMPARE(f->store->status(), MotionBackgroundSection::readyStatus);
    QCOMPARE(add->symbol(), QStringLiteral("photo.badge.plus"));
}

// ---- The background video ----

void TestInspectorSidebar::videoLoadEnds_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<bool>("hasFrame");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("unavailable");
    QTest::addColumn<QSize>("tooLarge");

    // A short stall keeps the loading state visible to the checks below.
    QTest::newRow("frame arrives") << 300 << true << true << QString() << QSize();
    QTest::newRow("no frame") << 300 << false << false << QString() << QSize();
    QTest::newRow("frame later than 4 s") << 4300 << true << false << QString() << QSize();
    // The failure names the missing decoder, not the file.
    QTest::newRow("no decoder") << 300 << false << false
                                << QStringLiteral("The media module could not be loaded: gone") << QSize();
    // A file whose pictures are too large to decode says how large they are.
    QTest::newRow("pictures too large") << 300 << true << false << QString() << QSize(8192, 8192);
}

void TestInspectorSidebar::videoLoadEnds()
{
    QFETCH(int, stallMs);
    QFETCH(bool, hasFrame);
    QFETCH(bool, ready);
    QFETCH(QString, unavailable);
    QFETCH(QSize, tooLarge);
    EditorState &state = f->state;
    // unavailable and tooLarge script the reader's failures; an empty text and an invalid size
    // mean no failure.
    f->reader.unavailable = unavailable;
    f->reader.tooLarge = tooLarge;
    MotionBackgroundSection *motion = f->sidebar->motionBackgrounds();
    // A wallpaper and a picture are set first, so the loading step visibly clears both.
    state.setSelectedWallpaperID(QStringLiteral("warm-haze"));
    state.setCustomBackgroundImage(QImage(4, 4, QImage::Format_RGB32));
    // The path holds & and markup, to show it is kept as given and not escaped.
    const QString path = QStringLiteral("/videos/clip & <b>more</b>.mov");
    QImage frame;
    if (hasFrame) {
        // 3200 × 1800 is longer than 1800 on its long side, so the stored still gets scaled down.
        frame = QImage(3200, 1800, QImage::Format_RGB32);
        frame.fill(Qt::magenta);
    }

    QStringList statuses;
    // Records each status change; exactly two are expected.
    connect(f->store.get(), &CaptureStore::statusChanged, this, [&] { statuses << f->store->status(); });
    startVideoLoad(path, std::chrono::milliseconds(stallMs), frame);

    // Loading: the background is cleared, the video is not set yet.
    QCOMPARE(statuses, QStringList{MotionBackgroundSection::loadingStatus});
    QCOMPARE(f->sidebar->pendingVideoLoad().pendingVideoPath(), std::optional<QString>(path));
    QVERIFY(state.customBackgroundImage().isNull());
    QCOMPARE(state.selectedWallpaperID(), std::nullopt);
    QCOMPARE(state.customBackgroundVideoPath(), std::nullopt);
    QVERIFY(!state.loopingBackgrounds());
    QCOMPARE(motion->uploadButton()->label(), QStringLiteral("Upload video"));
    QVERIFY(motion->removeButton()->isHidden());

    // Waits for the reading. Afterwards the pending path and task are gone, whatever the outcome.
    f->settleVideoLoads();
    QCOMPARE(f->reader.calls.load(), 1);
    QCOMPARE(f->sidebar->pendingVideoLoad().pendingVideoPath(), std::nullopt);
    QVERIFY(!f->sidebar->pendingVideoLoad().videoFrameTask());
    if (ready) {
        QCOMPARE(statuses.last(), MotionBackgroundSection::readyStatus);
        QCOMPARE(state.customBackgroundVideoPath(), std::optional<QString>(path));
        QVERIFY(state.loopingBackgrounds());
        // Scaled to fit 1800 × 1800 with its aspect kept: the width becomes 1800 and the height
        // 1800 × 1800 / 3200, giving 1800 × 1012.
        QCOMPARE(state.customBackgroundImage().size(), QSize(3200, 1800).scaled(1800, 1800, Qt::KeepAspectRatio));
        QCOMPARE(motion->header()->trailing(), std::optional<QString>(QStringLiteral("Video ready")));
        QCOMPARE(motion->uploadButton()->label(), QStringLiteral("Change video"));
        QVERIFY(!motion->removeButton()->isHidden());
        QVERIFY(motion->loopToggle()->isChecked());
    } else {
        // A valid tooLarge size wins; otherwise an empty unavailable text gives the general
        // failure, and any other text is shown as the status itself.
        const QString reason = tooLarge.isValid() ? MotionBackgroundSection::tooLargeStatus(tooLarge)
            : unavailable.isEmpty()               ? MotionBackgroundSection::failedStatus
                                                  : unavailable;
        QCOMPARE(statuses.last(), reason);
        if (tooLarge.isValid())
            QVERIFY2(reason.contains(QStringLiteral("8192 × 8192")), qPrintable(reason));
        QCOMPARE(state.customBackgroundVideoPath(), std::nullopt);
        QVERIFY(!state.loopingBackgrounds());
        QVERIFY(state.customBackgroundImage().isNull());
        QCOMPARE(motion->header()->trailing(), std::nullopt);
    }
    // Loading, then exactly one outcome, nothing more.
    QCOMPARE(statuses.size(), 2);
}

void TestInspectorSidebar::newerVideoSupersedesTheLoadingOne()
{
    QStringList statuses;
    connect(f->store.get(), &CaptureStore::statusChanged, this, [&] { statuses << f->store->status(); });
    QImage first(40, 30, QImage::Format_RGB32);
    first.fill(Qt::red);
    // The first reading stalls 400 ms and the second 600 ms, so the first answers first.
    startVideoLoad(QStringLiteral("/videos/first.mp4"), 400ms, first);
    QImage second(50, 20, QImage::Format_RGB32);
    second.fill(Qt::blue);
    // Both readings run at once; the first one's answer comes back first.
    f->reader.image = second;
    f->reader.stall = 600ms;
    f->panels.answers << QStringLiteral("/videos/second.mp4");
    f->sidebar->motionBackgrounds()->uploadButton()->click();

    f->settleVideoLoads();
    QCOMPARE(f->reader.calls.load(), 2);
    // Even though the first reading answers first, the second path wins. QTRY waits for the
    // asynchronous answer.
    QTRY_COMPARE(f->state.customBackgroundVideoPath(), std::optional<QString>(QStringLiteral("/videos/second.mp4")));
    // The still is the second frame at 50 × 20: under 1800, so it stays unscaled.
    QCOMPARE(f->state.customBackgroundImage().size(), QSize(50, 20));
    // The second "Loading…" repeats the line (no change signal); the first
    // load's answer adds nothing.
    QTest::qWait(50);
    QCOMPARE(statuses, (QStringList{MotionBackgroundSection::loadingStatus, MotionBackgroundSection::readyStatus}));
}

void TestInspectorSidebar::backgroundChoicesCancelTheLoad_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("gradient") << "gradient";
    QTest::newRow("plain colour") << "swatch";
    QTest::newRow("wallpaper") << "wallpaper";
    QTest::newRow("uploaded photo") << "uploaded";
    QTest::newRow("new photo") << "photo";
}

void TestInspectorSidebar::backgroundChoicesCancelTheLoad()
{
    QFETCH(QString, choice);
    InspectorSidebar *s = f->sidebar.get();
    const QString photo = writePicture(m_files->path(), "photo.png", QSize(12, 12), Qt::green);
    // Only the uploaded row needs an existing upload to click.
    if (choice == QLatin1String("uploaded"))
        f->state.addUploadedWallpaper(QImage(photo), photo);

    startVideoLoad(QStringLiteral("/videos/clip.mp4"), 300ms, QImage(64, 36, QImage::Format_RGB32));
    QVERIFY(s->pendingVideoLoad().pendingVideoPath());
    // Held in a shared pointer, so its cancelled flag can still be read after the sidebar lets go
    // of it.
    const std::shared_ptr<PendingVideoLoad::Task> task = s->pendingVideoLoad().videoFrameTask();
    if (choice == QLatin1String("gradient")) {
        s->gradientGrid()->tiles().at(0)->click();
    } else if (choice == QLatin1String("swatch")) {
        s->plainColors()->swatches().at(0)->click();
    } else if (choice == QLatin1String("wallpaper")) {
        s->wallpaperStrip()->builtInTiles().at(0)->click();
    } else if (choice == QLatin1String("uploaded")) {
        s->wallpaperStrip()->uploadedTiles().at(0)->click();
    } else {
        f->panels.answers << photo;
        s->wallpaperStrip()->addPhotoTile()->click();
    }
    QVERIFY(task->cancelled);
    QCOMPARE(s->pendingVideoLoad().pendingVideoPath(), std::nullopt);

    f->settleVideoLoads();
    // The cancelled reading still ran once, and no other reading was started.
    QCOMPARE(f->reader.calls.load(), 1);
    QCOMPARE(f->state.customBackgroundVideoPath(), std::nullopt);
    QVERIFY(!f->state.loopingBackgrounds());
    // Nothing writes a later status, so the loading status remains.
    QCOMPARE(f->store->status(), MotionBackgroundSection::loadingStatus);
}

void TestInspectorSidebar::noneAndACancelledPanelDoNotCancel_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::newRow("None button") << "none";
    QTest::newRow("cancelled video panel") << "videoPanel";
    QTest::newRow("cancelled photo panel") << "photoPanel";
}

void TestInspectorSidebar::noneAndACancelledPanelDoNotCancel()
{
    QFETCH(QString, interruption);
    InspectorSidebar *s = f->sidebar.get();
    startVideoLoad(QStringLiteral("/videos/clip.mp4"), 300ms, QImage(64, 36, QImage::Format_RGB32));
    // The count of panel requests before the interruption. The panels opened below have no queued
    // answer and so are cancelled.
    const int requests = int(f->panels.requests.size());
    if (interruption == QLatin1String("none"))
        s->noneButton()->click();
    else if (interruption == QLatin1String("videoPanel"))
        s->motionBackgrounds()->uploadButton()->click();
    else
        s->wallpaperStrip()->addPhotoTile()->click();
    if (interruption != QLatin1String("none"))
        QCOMPARE(f->panels.requests.size(), requests + 1);
    QCOMPARE(f->store->status(), MotionBackgroundSection::loadingStatus);

    f->settleVideoLoads();
    // The load started earlier still completes and is applied.
    QCOMPARE(f->state.customBackgroundVideoPath(), std::optional<QString>(QStringLiteral("/videos/clip.mp4")));
    QVERIFY(f->state.loopingBackgrounds());
    QCOMPARE(f->store->status(), MotionBackgroundSection::readyStatus);
}

void TestInspectorSidebar::removeAndLoopControls()
{
    EditorState &state = f->state;
    MotionBackgroundSection *motion = f->sidebar->motionBackgrounds();
    QCOMPARE(motion->loopToggle()->text(), QStringLiteral("Loop background video"));
    QCOMPARE(motion->removeButton()->toolTip(), QStringLiteral("Remove video background"));

    // The box with no video changes only the flag.
    SignalLog log(&state);
    motion->loopToggle()->click();
    QCOMPARE(log.changes(), QStringList{"loopingBackgroundsChanged"});
    QVERIFY(state.loopingBackgrounds());
    // Clearing the flag in the state unchecks the box, so the box follows the state.
    state.setLoopingBackgrounds(false);
    QVERIFY(!motion->loopToggle()->isChecked());

    // A 0 ms stall lets the video be ready once the loads settle.
    startVideoLoad(QStringLiteral("/videos/clip.mp4"), 0ms, QImage(64, 36, QImage::Format_RGB32));
    f->settleVideoLoads();
    QVERIFY(!motion->removeButton()->isHidden());
    // Unchecking keeps the video: the poster frame stays as a still.
    motion->loopToggle()->click();
    QVERIFY(!state.loopingBackgrounds());
    QVERIFY(state.customBackgroundVideoPath());
    QCOMPARE(motion->uploadButton()->label(), QStringLiteral("Change video"));

    state.setSelectedWallpaperID(QStringLiteral("kept"));
    f->store->setStatus(QStringLiteral("Before"));
    log.clear();
    motion->removeButton()->click();
    // Remove writes the video path, then the picture, in that order, and nothing else.
    QCOMPARE(log.changes(),
             (QStringList{"customBackgroundVideoPathChanged", "customBackgroundImageChanged"}));
    // The wallpaper id and the status set just before are left as they were.
    QCOMPARE(state.selectedWallpaperID(), std::optional<QString>(QStringLiteral("kept")));
    QCOMPARE(f->store->status(), QStringLiteral("Before"));
    QVERIFY(motion->removeButton()->isHidden());
    QCOMPARE(motion->uploadButton()->label(), QStringLiteral("Upload video"));
    QCOMPARE(motion->header()->trailing(), std::nullopt);
}

void TestInspectorSidebar::panelsAskWithTheirTitlesAndTypes()
{
    // No answers are queued, so both panels record their requests and then count as cancelled.
    f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    f->sidebar->motionBackgrounds()->uploadButton()->click();
    QCOMPARE(f->panels.requests.size(), 2);
    const OpenPanels::Request photo = f->panels.requests.at(0);
    QCOMPARE(photo.title, QStringLiteral("Choose Background Photo"));
    QCOMPARE(photo.acceptLabel, QStringLiteral("Use Photo"));
    QVERIFY(photo.mimeTypes.contains(QStringLiteral("image/png")));
    QVERIFY(photo.mimeTypes.contains(QStringLiteral("image/jpeg")));
    const OpenPanels::Request video = f->panels.requests.at(1);
    QCOMPARE(video.title, QStringLiteral("Choose Background Video"));
    QCOMPARE(video.acceptLabel, QStringLiteral("Use Video"));
    // The first two types are mp4 and quicktime, in that order.
    QCOMPARE(video.mimeTypes.mid(0, 2), (QStringList{"video/mp4", "video/quicktime"}));
    // nameFilter turns the quicktime type into a pattern that includes *.mov.
    QVERIFY(QtOpenPanels::nameFilter(video.filterName, video.mimeTypes).contains(QStringLiteral("*.mov")));
    // Cancelled panels changed nothing and wrote no status.
    QCOMPARE(f->store->status(), QStringLiteral("Ready"));
    QVERIFY(f->state.uploadedWallpapers().isEmpty());
    QVERIFY(!f->sidebar->pendingVideoLoad().pendingVideoPath());
}

void TestInspectorSidebar::openPanelShowsItsTitleAndAcceptLabel()
{
    // The real panel, answered by closing it: Qt's own dialog, so the accept
    // label shows, with one filter holding the types' file patterns.
    QtOpenPanels panels;
    // Filled in by the timer while the dialog is open.
    QString title, accept, filter;
    bool nativeOff = false;
    // Polls every 20 ms because chooseFile blocks in the dialog's own event loop, where the timer
    // still fires.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        // No modal file dialog yet: try again on the next tick.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        accept = dialog->labelText(QFileDialog::Accept);
        filter = dialog->nameFilters().join(QLatin1Char('|'));
        // DontUseNativeDialog must be set, so that Qt's own dialog shows the accept label.
        nativeOff = dialog->testOption(QFileDialog::DontUseNativeDialog);
        // Rejecting makes chooseFile return no file.
        dialog->reject();
    });
    closer.start();
    // The request carries a title, an accept label, a filter name and two video types; its last
    // field is left empty.
    const std::optional<QString> chosen = panels.chooseFile(
        {QStringLiteral("Choose Background Video"), QStringLiteral("Use Video"), QStringLiteral("Videos"),
         {QStringLiteral("video/mp4"), QStringLiteral("video/quicktime")}, {}});
    QCOMPARE(chosen, std::nullopt);
    QCOMPARE(title, QStringLiteral("Choose Background Video"));
    QCOMPARE(accept, QStringLiteral("Use Video"));
    QVERIFY(nativeOff);
    // Filters were joined with |, so no | means exactly one filter, holding both patterns.
    QVERIFY2(filter.startsWith(QLatin1String("Videos (")) && filter.contains(QLatin1String("*.mp4"))
                 && filter.contains(QLatin1String("*.mov")) && !filter.contains(QLatin1Char('|')),
             qPrintable(filter));
}

// The photo chooser opens in Pictures and the video chooser in Videos (as
// the desktop's user-dirs.dirs names them; home where that folder is
// missing); once a file is chosen, a chooser opens where that file was, for
// as long as that folder is there. Each chooser keeps its own folder.
void TestInspectorSidebar::choosersOpenInTheirKindsFolderThenWhereTheLastFileWas_data()
{
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("kindsFolderExists");
    QTest::newRow("photo, in Pictures") << true << true;
    QTest::newRow("video, in Videos") << false << true;
    QTest::newRow("photo, no Pictures folder: home") << true << false;
    QTest::newRow("video, no Videos folder: home") << false << false;
}

void TestInspectorSidebar::choosersOpenInTheirKindsFolderThenWhereTheLastFileWas()
{
    QFETCH(bool, photo);
    QFETCH(bool, kindsFolderExists);
    const QDir root(m_files->path());
    const QString pictures = root.filePath(QStringLiteral("My Pictures"));
    const QString videos = root.filePath(QStringLiteral("My Videos"));
    // Without these folders, the dirs file names folders that do not exist, sending both choosers
    // to the home folder.
    if (kindsFolderExists) {
        QVERIFY(root.mkpath(pictures));
        QVERIFY(root.mkpath(videos));
    }
    QVERIFY(root.mkpath(QStringLiteral("config")));
    QFile dirs(root.filePath(QStringLiteral("config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // Points the pictures and videos entries at the two folders under the temporary root.
    dirs.write(QStringLiteral("XDG_PICTURES_DIR=\"%1\"\nXDG_VIDEOS_DIR=\"%2\"\n").arg(pictures, videos).toUtf8());
    dirs.close();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // Restores the previous XDG_CONFIG_HOME however the test ends.
    const auto restore = qScopeGuard([&configHome] { qputenv("XDG_CONFIG_HOME", configHome); });
    // XDG_CONFIG_HOME now points at the temporary config folder, so its user-dirs.dirs is the one
    // read.
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());

    const QString kindsFolder = kindsFolderExists ? (photo ? pictures : videos) : QDir::homePath();
    const QString othersFolder = kindsFolderExists ? (photo ? videos : pictures) : QDir::homePath();
    WallpaperStrip *strip = f->sidebar->wallpaperStrip();
    MotionBackgroundSection *motion = f->sidebar->motionBackgrounds();
    // Opens one chooser and settles any video load it started. It returns the start folder of its
    // single request, or an empty string when the chooser asked other than once.
    const auto open = [&](bool photoChooser) {
        f->panels.requests.clear();
        if (photoChooser)
            strip->addPhotoTile()->click();
        else
            motion->uploadButton()->click();
        f->settleVideoLoads();
        return f->panels.requests.size() == 1 ? f->panels.requests.constFirst().startFolder : QString();
    };

    QCOMPARE(open(photo), kindsFolder);
    // A cancelled chooser remembers nothing.
    QCOMPARE(open(photo), kindsFolder);

    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    QVERIFY(root.mkpath(elsewhere));
    const QString chosen = writePicture(elsewhere, QStringLiteral("chosen.png"), QSize(8, 8), Qt::red);
    QVERIFY(!chosen.isEmpty());
    // Gives the reader a frame, so the chosen file loads when the video chooser is the one under
    // test.
    f->reader.image = QImage(8, 8, QImage::Format_RGB32);
    f->panels.answers << chosen;
    // This open still starts in the kind's folder and takes the queued file.
    QCOMPARE(open(photo), kindsFolder);
    // The next opens start where that file lay, and keep doing so.
    QCOMPARE(open(photo), elsewhere);
    QCOMPARE(open(photo), elsewhere);
    // The other chooser keeps its own folder.
    QCOMPARE(open(!photo), othersFolder);

    // A remembered folder that is gone: the kind's folder again.
    QVERIFY(QDir(elsewhere).removeRecursively());
    // Once the remembered folder is removed, the chooser falls back to its kind's folder.
    QCOMPARE(open(photo), kindsFolder);
}

// Qt's dialog opens in the folder asked for; without one, or when it is
// gone, in the home folder, never in the folder the program was started in.
void TestInspectorSidebar::openPanelOpensInItsStartFolderElseHome_data()
{
    QTest::addColumn<QString>("startFolder"); // under the test's folder
    QTest::addColumn<bool>("home");
    QTest::newRow("given") << QStringLiteral("photos") << false;
    QTest::newRow("none") << QString() << true;
    QTest::newRow("gone") << QStringLiteral("gone") << true;
}

void TestInspectorSidebar::openPanelOpensInItsStartFolderElseHome()
{
    QFETCH(QString, startFolder);
    QFETCH(bool, home);
    const QDir root(m_files->path());
    // "photos" exists; the "gone" row's folder is never created.
    QVERIFY(root.mkpath(QStringLiteral("photos")));
    QVERIFY(root.mkpath(QStringLiteral("started here")));
    const QString started = QDir::currentPath();
    const auto restore = qScopeGuard([&started] { QDir::setCurrent(started); });
    // The current folder moves, so opening there would differ from both home and the start folder.
    QVERIFY(QDir::setCurrent(root.filePath(QStringLiteral("started here"))));

    OpenPanels::Request request{QStringLiteral("Choose Background Photo"), QStringLiteral("Use Photo"),
                                QStringLiteral("Images"), {QStringLiteral("image/png")}, {}};
    if (!startFolder.isEmpty())
        request.startFolder = root.filePath(startFolder);
    QString opened;
    // Runs when the dialog shows; it records where the dialog opened and cancels it.
    testsupport::whenModalDialogShows<QFileDialog>([&opened](QFileDialog *dialog) {
        opened = dialog->directory().absolutePath();
        dialog->reject();
    });
    QCOMPARE(QtOpenPanels().chooseFile(request), std::nullopt);
    QCOMPARE(opened, home ? QDir::homePath() : root.filePath(startFolder));
}

// ---- Uploaded photos ----

void TestInspectorSidebar::uploadedPhotosKeepEightNewestFirst()
{
    QStringList paths;
    // Nine photos, one more than the list keeps. Each is 10 + i wide and has its own hue, so every
    // file differs.
    for (int i = 0; i < 9; ++i) {
        paths << writePicture(m_files->path(), QStringLiteral("photo-%1.png").arg(i), QSize(10 + i, 10),
                              QColor::fromHsv(i * 40, 200, 200));
        f->panels.answers << paths.last();
        f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    }
    const QList<UploadedWallpaper> &list = f->state.uploadedWallpapers();
    // Kept newest first: eight entries, photo-8 at the front, photo-1 last, photo-0 dropped.
    QCOMPARE(list.size(), 8);
    QCOMPARE(list.constFirst().path, paths.at(8));
    QCOMPARE(list.constLast().path, paths.at(1));
    // The persisted list drops the oldest photo as well.
    QStringList stored = UploadedWallpapers::storedPaths(f->settings.settings());
    QCOMPARE(stored.size(), 8);
    QVERIFY(!stored.contains(paths.at(0)));

    const QList<WallpaperTile *> &tiles = f->sidebar->wallpaperStrip()->uploadedTiles();
    QCOMPARE(tiles.size(), 8);
    // A tile's name is the file name without .png.
    QCOMPARE(tiles.at(0)->name(), QStringLiteral("photo-8"));
    // Only the last added photo is ringed.
    QVERIFY(tiles.at(0)->isSelected());
    for (int i = 1; i < tiles.size(); ++i)
        QVERIFY(!tiles.at(i)->isSelected());
    for (WallpaperTile *tile : f->sidebar->wallpaperStrip()->builtInTiles())
        QVERIFY(!tile->isSelected());
    // The photo tiles come before the add tile.
    showAt(310);
    const QWidget *add = f->sidebar->wallpaperStrip()->addPhotoTile();
    // In reading order: either on a lower row, or on the same row further right.
    QVERIFY(add->y() > tiles.last()->y() || (add->y() == tiles.last()->y() && add->x() > tiles.last()->x()));
}

void TestInspectorSidebar::samePhotoTwiceIsOneEntry()
{
    const QString a = writePicture(m_files->path(), "a.png", QSize(10, 10), Qt::red);
    const QString b = writePicture(m_files->path(), "b.png", QSize(10, 10), Qt::blue);
    // The panel answers a, then b, then a again.
    f->panels.answers << a << b << a;
    for (int i = 0; i < 3; ++i)
        f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    // Adding a again moves it back to the front instead of adding a third entry. After a and b the
    // list is b, a; after a again it is a, b.
    QCOMPARE(f->state.uploadedWallpapers().size(), 2);
    QCOMPARE(f->state.uploadedWallpapers().at(0).path, a);
    QCOMPARE(f->state.uploadedWallpapers().at(1).path, b);
    QCOMPARE(f->sidebar->wallpaperStrip()->uploadedTiles().size(), 2);
    // Clicking the older one does not move it.
    f->sidebar->wallpaperStrip()->uploadedTiles().at(1)->click();
    // Clicking the older entry leaves the order unchanged.
    QCOMPARE(f->state.uploadedWallpapers().at(1).path, b);
    QVERIFY(f->sidebar->wallpaperStrip()->uploadedTiles().at(1)->isSelected());
    QVERIFY(!f->sidebar->wallpaperStrip()->uploadedTiles().at(0)->isSelected());
}

void TestInspectorSidebar::photosThatDoNotDecodeChangeNothing()
{
    const QString text = m_files->filePath("notes.png");
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Text under a .png name, which cannot be decoded.
    file.write("not a picture");
    file.close();
    f->state.setSelectedPreset(BackdropPreset::gradients().at(3));
    SignalLog log(&f->state);
    // The second answer names a file that was never written.
    f->panels.answers << text << m_files->filePath("missing.png");
    f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    // entries rather than changes: no signal of any kind was emitted.
    QVERIFY(log.entries.isEmpty());
    // Nothing was persisted either.
    QVERIFY(UploadedWallpapers::storedPaths(f->settings.settings()).isEmpty());
}

void TestInspectorSidebar::largePhotoDecodes()
{
    // About 144 MB once decoded: past Qt's default allocation limit.
    const QString big = writePicture(m_files->path(), "big.png", QSize(6000, 6000), QColor(30, 60, 90));
    QVERIFY(!big.isEmpty());
    f->panels.answers << big;
    f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    // The full-size picture becomes the background.
    QCOMPARE(f->state.customBackgroundImage().size(), QSize(6000, 6000));
    QCOMPARE(f->state.customBackgroundImagePath(), std::optional<QString>(big));
    // Its entry keeps only its tile's picture; the tile paints from a
    // thumbnail made once, not from the photo itself.
    QCOMPARE(f->state.uploadedWallpapers().at(0).image.size(), QSize(128, 128));
    showAt(224);
    WallpaperTile *tile = f->sidebar->wallpaperStrip()->uploadedTiles().at(0);
    // Two paints: the second must reuse the thumbnail the first made.
    tile->repaint();
    tile->repaint();
    // const_cast because thumbnails() hands out a const reference while thumbnail() is non-const.
    // It returns the pixmap for this image at this scale.
    const QPixmap thumbnail = const_cast<WallpaperThumbnails &>(f->sidebar->wallpaperStrip()->thumbnails())
                                  .thumbnail(tile->image(), tile->devicePixelRatioF());
    // 42 × 42 logical points scaled by the device pixel ratio, for example 84 × 84 at a ratio of
    // 2.
    QCOMPARE(thumbnail.size(), QSize(42, 42) * tile->devicePixelRatioF());

    // Another photo remakes the photo tiles, not the big photo's thumbnail.
    // (A tile deleted at once may leave its address to the new one: whether
    // it is gone is what tells.)
    const QPointer<WallpaperTile> earlier(tile);
    const QString small = writePicture(m_files->path(), "small.png", QSize(10, 10), Qt::white);
    f->panels.answers << small;
    f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    // The big photo is now second, behind the new one.
    WallpaperTile *moved = f->sidebar->wallpaperStrip()->uploadedTiles().at(1);
    QVERIFY2(earlier.isNull() || earlier.data() != moved, "the photo tile was kept, not made again");
    const QPixmap again = const_cast<WallpaperThumbnails &>(f->sidebar->wallpaperStrip()->thumbnails())
                              .thumbnail(moved->image(), moved->devicePixelRatioF());
    // Equal cache keys mean the same pixmap came back, rather than a new scaling of the big photo.
    QCOMPARE(again.cacheKey(), thumbnail.cacheKey());

    // Chosen again, the photo is read at full size.
    moved->click();
    // The path comes from the entry, while the picture is read from the file at its full 6000 ×
    // 6000.
    QCOMPARE(f->state.customBackgroundImagePath(), std::optional<QString>(big));
    QCOMPARE(f->state.customBackgroundImage().size(), QSize(6000, 6000));
}

void TestInspectorSidebar::missingWallpapersGetNoTile()
{
    QTemporaryDir empty;
    // Both roots point at an empty folder, so no wallpaper file is found.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(empty.path(), empty.path()));
    WallpaperStrip strip(f->context);
    QVERIFY(strip.builtInTiles().isEmpty());
    // The add tile is there even when no built-in wallpaper is.
    QVERIFY(strip.addPhotoTile());
    // Restores the roots before checking the fixture's strip, which has its 5 built-ins.
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
    QCOMPARE(f->sidebar->wallpaperStrip()->builtInTiles().size(), 5);
}

// The strip is made without decoding its large pictures: each tile shows at
// once the picture the build made from its own wallpaper's file, the same as
// that file read at the tile's size, and keeps it once the files are
// checked; a chosen wallpaper is read at full size.
void TestInspectorSidebar::wallpaperPicturesArriveWithTheStrip()
{
    WallpaperStrip strip(f->context);
    const QList<WallpaperTile *> &tiles = strip.builtInTiles();
    QCOMPARE(tiles.size(), WallpaperPreset::presets().size());
    // Decoding is still under way right after construction.
    QVERIFY(strip.isDecodingBuiltIns());
    // Each tile's name and picture must match its catalogue entry in order, with the picture's
    // short side at 128.
    const auto picturesAreTheFiles = [&] {
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles.at(i)->name(), WallpaperPreset::presets().at(i).name);
            QCOMPARE(tiles.at(i)->image(), WallpaperPreset::presets().at(i).thumbnail());
            QCOMPARE(std::min(tiles.at(i)->image().width(), tiles.at(i)->image().height()), 128);
        }
    };
    picturesAreTheFiles();
    // Waits up to 30 s for background decoding to finish, then checks that the tiles and pictures
    // stayed the same.
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isDecodingBuiltIns(), 30000);
    QCOMPARE(tiles.size(), WallpaperPreset::presets().size());
    picturesAreTheFiles();
    tiles.at(2)->click();
    QCOMPARE(f->state.selectedWallpaperID(), std::optional<QString>(WallpaperPreset::presets().at(2).id));
    // A click reads the full picture, not the thumbnail.
    QCOMPARE(f->state.customBackgroundImage(), WallpaperPreset::presets().at(2).image());
}

// A wallpaper file read once is not decoded again for the next strip, but
// one replaced since (another picture, also of the same length) is.
void TestInspectorSidebar::replacedWallpaperFileIsReadAgain()
{
    QTemporaryDir program;
    // A program folder that holds only the first wallpaper's file.
    const QString folder = QDir(program.path()).filePath(QStringLiteral("resources/Wallpapers"));
    QVERIFY(QDir().mkpath(folder));
    const WallpaperPreset &first = WallpaperPreset::presets().at(0);
    const QString path = writePicture(folder, first.fileName + ".png", QSize(300, 200), Qt::red);
    QVERIFY(!path.isEmpty());
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(program.path(), program.path()));
    const auto restore = qScopeGuard(
        [] { ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir())); });
    // The centre pixel's colour, enough to tell one flat-colour file from another.
    const auto middle = [](const QImage &image) { return image.pixelColor(image.rect().center()); };

    const QImage red = first.thumbnail();
    QCOMPARE(middle(red), QColor(Qt::red));
    // Asked again with the file unchanged, the same cached image comes back.
    QCOMPARE(first.thumbnail().cacheKey(), red.cacheKey());

    // Another colour whose file is as long as the red one's.
    const qint64 length = QFileInfo(path).size();
    QColor other;
    // Rewrites the file with each candidate until one matches the red file's length, so a size
    // check alone could not spot the change.
    for (const QColor candidate : {QColor(Qt::blue), QColor(Qt::green), QColor(Qt::darkBlue), QColor(Qt::cyan),
                                   QColor(Qt::darkGreen), QColor(Qt::magenta), QColor(Qt::yellow)}) {
        QVERIFY(!writePicture(folder, first.fileName + ".png", QSize(300, 200), candidate).isEmpty());
        if (QFileInfo(path).size() == length) {
            other = candidate;
            break;
        }
    }
    QVERIFY2(other.isValid(), "no other colour makes a file of the same length");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Moves the modification time 5 s later, so the change shows in the time even though the
    // length matches.
    QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    // The next thumbnail shows the new file's colour.
    QCOMPARE(middle(first.thumbnail()), other);
}

// A built-in wallpaper whose file is there but does not decode as a picture
// gets no tile, like one whose file is missing; the others keep theirs.
void TestInspectorSidebar::undecodableWallpaperGetsNoTile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a picture") << QByteArray("these bytes are no PNG");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut-off PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

void TestInspectorSidebar::undecodableWallpaperGetsNoTile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir program;
    const QString folder = QDir(program.path()).filePath(QStringLiteral("resources/Wallpapers"));
    QVERIFY(QDir().mkpath(folder));
    const QList<WallpaperPreset> &catalogue = WallpaperPreset::presets();
    // The first wallpaper's file is red, the second holds the row's bytes, and the third is blue.
    QVERIFY(!writePicture(folder, catalogue.at(0).fileName + ".png", QSize(300, 200), Qt::red).isEmpty());
    QFile broken(QDir(folder).filePath(catalogue.at(1).fileName + ".png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(content);
    broken.close();
    QVERIFY(!writePicture(folder, catalogue.at(2).fileName + ".png", QSize(300, 200), Qt::blue).isEmpty());
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(program.path(), program.path()));

    WallpaperStrip strip(f->context);
    // Waits for decoding to finish before the roots are restored.
    QTRY_VERIFY_WITH_TIMEOUT(!strip.isDecodingBuiltIns(), 30000);
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(testsupport::runtimeDir()));
    QStringList names;
    for (const WallpaperTile *tile : strip.builtInTiles())
        names << tile->name();
    // Only the first and third wallpapers remain, in catalogue order.
    QCOMPARE(names, (QStringList{catalogue.at(0).name, catalogue.at(2).name}));
    // The tiles left show what their files hold, not the build's pictures.
    QCOMPARE(strip.builtInTiles().at(0)->image().pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(strip.builtInTiles().at(1)->image().pixelColor(5, 5), QColor(Qt::blue));
    // Only those two tiles and the add-photo tile are left in the grid.
    QCOMPARE(strip.grid()->findChildren<WallpaperTile *>().size(), 2);
}

void TestInspectorSidebar::namesAreShownLiterally()
{
    // A file name holding markup and an ampersand.
    const QString odd = writePicture(m_files->path(), "<b>R&D<br> beach.png", QSize(10, 10), Qt::red);
    QVERIFY(!odd.isEmpty());
    f->panels.answers << odd;
    f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    WallpaperTile *tile = f->sidebar->wallpaperStrip()->uploadedTiles().at(0);
    // The name drops only the .png; the markup stays as written.
    QCOMPARE(tile->name(), QStringLiteral("<b>R&D<br> beach"));
    QCOMPARE(shownText(tile->toolTip()), QStringLiteral("<b>R&D<br> beach"));
    // Every swatch's tooltip shows its name as written, too.
    for (PlainColorSwatchButton *swatch : f->sidebar->plainColors()->swatches())
        QCOMPARE(shownText(swatch->toolTip()), swatch->name());
}

// ---- Look ----

void TestInspectorSidebar::look()
{
    const QString folder = qEnvironmentVariable("VELMORAX_SIDEBAR_SHOTS");
    // Skipped unless the environment variable names a folder to save pictures in.
    if (folder.isEmpty())
        QSKIP("set VELMORAX_SIDEBAR_SHOTS to a folder to save pictures of the column");
    const QString photo = writePicture(m_files->path(), "Holiday.png", QSize(80, 60), QColor(200, 120, 60));
    // Sets up an upload, a ready video, a ringed gradient and a device frame, so the pictures show
    // the selected states.
    f->panels.answers << photo;
    f->sidebar->wallpaperStrip()->addPhotoTile()->click();
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(QColor(40, 90, 160));
    startVideoLoad(QStringLiteral("/videos/clip.mp4"), 0ms, frame);
    f->settleVideoLoads();
    f->state.setSelectedPreset(BackdropPreset::gradients().at(2));
    f->state.setSelectedDeviceFrame(DeviceFrameStyle::iPhone);
    for (int width : {224, 310}) {
        showAt(width);
        // showAt lays the column out 2400 high; it is then cut to 1100 for the picture.
        f->sidebar->resize(width, 1100);
        QCoreApplication::processEvents();
        // Saved as sidebar-224.png and sidebar-310.png in that folder.
        QVERIFY(f->sidebar->grab().save(QStringLiteral("%1/sidebar-%2.png").arg(folder).arg(width)));
    }
}

// Creates the QApplication the widgets need and runs every private slot in declaration order, each
// with its data rows.
QTEST_MAIN(TestInspectorSidebar)
#include "tst_inspectorsidebar.moc"
