/*
 * Tests the guide that helps a user grant screen-recording access. It opens the settings
 * application through deep links, then floats a non-focusable panel under that application's
 * frontmost window and repositions the panel on each 180 ms scheduler tick. The window finder
 * turns window-server bounds (top-left origin, y down) into AppKit frames (bottom-left origin, y
 * up) on the screen holding most of the window. The guide's origin function then places the panel
 * inside that screen's visible frame. FakeSystemSettings supplies the frontmost application,
 * processes, windows and screens, and ManualScheduler runs timers only when a test advances it.
 * The drag tile and guide view tests check the dragged file URL, the shown name and the
 * palette-dependent colours.
 */
#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "platform/BundleInfo.h"
#include "platform/BundleLocator.h"
#include "platform/ScreenInfo.h"
#include "settings/ScreenRecordingPermissionGuide.h"
#include "settings/ScreenRecordingPermissionGuideView.h"
#include "settings/SystemSettingsWindowFinder.h"
#include "settings/VelmoraxAppDragTileView.h"
#include "support/FakeSystemSettings.h"
#include "support/ManualScheduler.h"

#include <QAbstractButton>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The main screen of the worked examples: 1440 × 900 with a 25-point menu bar.
WindowServerScreen mainScreen()
{
    // The three rects are the frame, the visible frame and the display bounds in window-server
    // coordinates. The visible height of 875 is 900 minus the menu bar. On the main screen both
    // coordinate systems coincide, so the frame and the display bounds are equal.
    return {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875), QRectF(0, 0, 1440, 900)};
}

// QCOMPARE returns from this helper on failure, so the calling test goes on after a mismatch but
// is still reported as failed.
void compareRect(const QRectF &actual, const QRectF &expected)
{
    // Exact: QRectF's own comparison is fuzzy.
    QCOMPARE(actual.x(), expected.x());
    QCOMPARE(actual.y(), expected.y());
    QCOMPARE(actual.width(), expected.width());
    QCOMPARE(actual.height(), expected.height());
}

// The settings application in front with the given windows on the main screen.
void putInFront(FakeSystemSettings &system, const QList<WindowServerWindow> &windows)
{
    // The finder reads windows only when this bundle identifier is frontmost, and it keeps windows
    // owned by the process mapped here; 4242 is the pid every test gives the settings
    // application's windows.
    system.frontmost = SystemSettingsWindowFinder::bundleIdentifier;
    system.processes.insert(SystemSettingsWindowFinder::bundleIdentifier, 4242);
    system.windows = windows;
    // The screens and the main visible frame feed the conversion, whose flip uses the 900-point
    // main screen height.
    system.screenList = {mainScreen()};
    system.mainVisibleFrame = mainScreen().visibleFrame;
}

void saveShot(const QImage &image, const QString &name)
{
    // Screenshots are written only when VELMORAX_SCREENSHOT_DIR is set, so ordinary runs leave no
    // files; a failed save is ignored.
    const QString dir = qEnvironmentVariable("VELMORAX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name));
}

struct GuideFixture
{
    GuideFixture()
    {
        // Writing the bundle identifier into the marker file makes the temporary folder count as
        // an install folder for MarkerBundleLocator.
        QFile marker(QDir(install.path()).filePath(BundleLocator::markerFileName()));
        marker.open(QIODevice::WriteOnly);
        marker.write(BundleLocator::bundleIdentifier().toUtf8());
        marker.close();
        bundle = std::make_unique<MarkerBundleLocator>(install.path(), install.path());
        // The guide holds raw pointers into this fixture. It is declared last, so it is destroyed
        // first, before the fake system, scheduler, registry and locator it points to.
        guide = std::make_unique<ScreenRecordingPermissionGuide>(
            ScreenRecordingPermissionGuide::Dependencies{&system, &scheduler, &levels, bundle.get(), &info});
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir install;
    FakeSystemSettings system;
    ManualScheduler scheduler;
    LevelRegistry levels;
    // The bundle name feeds the back button's tooltip, "Back to Velmorax".
    StaticBundleInfo info{{{"CFBundleName", "Velmorax"}}};
    std::unique_ptr<MarkerBundleLocator> bundle;
    std::unique_ptr<ScreenRecordingPermissionGuide> guide;
};

} // namespace

class PermissionGuideTest : public QObject
{
    Q_OBJECT

private slots:
    // Expected origins are bottom-left AppKit points for the 560 × 118 panel. They work out as
    // follows: x centres the panel on the window's content area, or starts at that area's left
    // edge when it is narrower than the panel, and y sits 16 above the window's bottom. Then x is
    // held 10 inside the visible frame's sides, and y is held at least 10 above its bottom and 10
    // below its top.
    void origin_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QPointF>("origin");
        // y = 200 + 16 = 216. x puts the panel's centre at 308 + 280 = 588.
        QTest::newRow("centred under the content area") << QRectF(100, 200, 800, 600) << QRectF(0, 0, 1440, 875)
                                                        << QPointF(308, 216);
        // The expected values fit a content area starting 176 points into the frame: here it
        // starts at 50 + 176 = 226, and in the first row it is centred at 100 + 176 + 312 = 588.
        QTest::newRow("content narrower than the panel") << QRectF(50, 200, 600, 400) << QRectF(0, 0, 1440, 875)
                                                         << QPointF(226, 216);
        // The window's bottom plus 16 would be 76, which is below the visible frame's bottom at
        // 80, so y is raised to 80 + 10 = 90.
        QTest::newRow("bottom behind the dock") << QRectF(100, 60, 800, 600) << QRectF(0, 80, 1440, 795)
                                                << QPointF(308, 90);
        // The centred x, 1488, would run past the right edge, so it is held at 1440 − 10 − 560 =
        // 870.
        QTest::newRow("past the right edge") << QRectF(1000, 200, 800, 600) << QRectF(0, 0, 1440, 875)
                                             << QPointF(870, 216);
        // The content area starts at −224, which is raised to the 10-point left margin.
        QTest::newRow("left of the visible frame") << QRectF(-400, 200, 600, 600) << QRectF(0, 0, 1440, 875)
                                                   << QPointF(10, 216);
        // The bounds conflict here. The upper bounds, 500 − 10 − 560 = −70 for x and 100 − 10 −
        // 118 = −28 for y, are applied after the lower bounds and so decide the result.
        QTest::newRow("too small for both margins: the upper bounds win")
            << QRectF(100, 200, 800, 600) << QRectF(0, 0, 500, 100) << QPointF(-70, -28);
    }

    void origin()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRectF, visible);
        QFETCH(QPointF, origin);
        const QPointF actual = ScreenRecordingPermissionGuide::origin({frame, visible});
        QCOMPARE(actual.x(), origin.x());
        QCOMPARE(actual.y(), origin.y());
    }

    // rect is in window-server bounds with a top-left origin. frame is the expected AppKit frame,
    // flipped against the 900-point main screen, and visible is the visible frame of the screen
    // chosen for the window.
    void conversion_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("visible");
        // y = 900 − 100 − 600 = 200.
        QTest::newRow("main screen") << QRectF(100, 100, 800, 600) << QRectF(100, 200, 800, 600)
                                     << QRectF(0, 0, 1440, 875);
        // y = 900 − (−980) − 600 = 1280, and the visible frame is that of the screen above the
        // main one.
        QTest::newRow("secondary above") << QRectF(100, -980, 800, 600) << QRectF(100, 1280, 800, 600)
                                         << QRectF(0, 900, 1920, 1055);
        QTest::newRow("secondary left") << QRectF(-1000, 100, 800, 600) << QRectF(-1000, 200, 800, 600)
                                        << QRectF(-1280, -124, 1280, 1000);
        // Of the 800-wide rect, 240 points lie on the main screen and 560 on the right-hand one,
        // so the right-hand screen's visible frame is used.
        QTest::newRow("over two screens: the larger part") << QRectF(1200, 100, 800, 600)
                                                           << QRectF(1200, 200, 800, 600)
                                                           << QRectF(1440, -180, 1920, 1040);
        // The rect has 400 points on each of the main and right-hand screens; the tie goes to the
        // earlier screen in the list.
        QTest::newRow("equal parts: the first screen") << QRectF(1040, 100, 800, 600) << QRectF(1040, 200, 800, 600)
                                                       << QRectF(0, 0, 1440, 875);
        // The rect touches no screen, so the frame keeps the rect's numbers unflipped and the main
        // visible frame passed in is used.
        QTest::newRow("on no screen: unchanged") << QRectF(9000, 9000, 400, 300) << QRectF(9000, 9000, 400, 300)
                                                 << QRectF(0, 0, 1440, 875);
    }

    void conversion()
    {
        QFETCH(QRectF, rect);
        QFETCH(QRectF, frame);
        QFETCH(QRectF, visible);
        // The second screen sits above the main one (AppKit y 900, window-server y −1080), the
        // third to its left and the fourth to its right. The last screen has no display bounds.
        const QList<WindowServerScreen> screens{
            mainScreen(),
            {QRectF(0, 900, 1920, 1080), QRectF(0, 900, 1920, 1055), QRectF(0, -1080, 1920, 1080)},
            {QRectF(-1280, -124, 1280, 1024), QRectF(-1280, -124, 1280, 1000), QRectF(-1280, 0, 1280, 1024)},
            {QRectF(1440, -180, 1920, 1080), QRectF(1440, -180, 1920, 1040), QRectF(1440, 0, 1920, 1080)},
            {QRectF(5000, 0, 100, 100), QRectF(5000, 0, 100, 100), std::nullopt}, // no display number
        };
        const SystemSettingsWindow window =
            SystemSettingsWindowFinder::convertToAppKitFrame(rect, screens, mainScreen().visibleFrame);
        compareRect(window.frame, frame);
        compareRect(window.visibleFrame, visible);
    }

    void conversionWithoutAnyScreen()
    {
        // With no screens and no main visible frame, the frame keeps the rect's numbers and the
        // visible frame falls back to the rect's size at the origin.
        const SystemSettingsWindow window =
            SystemSettingsWindowFinder::convertToAppKitFrame(QRectF(5, 6, 400, 300), {}, std::nullopt);
        compareRect(window.frame, QRectF(5, 6, 400, 300));
        compareRect(window.visibleFrame, QRectF(0, 0, 400, 300));
    }

    // Windows are listed front to back. A window qualifies only when it is owned by pid 4242, is
    // on layer 0, and is larger than 320 × 240 in both directions. Among the qualifying windows,
    // the largest area wins.
    void windowChoice_data()
    {
        QTest::addColumn<QList<WindowServerWindow>>("windows");
        QTest::addColumn<QRectF>("expected"); // window-server bounds; empty: none
        auto w = [](const QRectF &r, qint32 pid = 4242, qint64 layer = 0) {
            return FakeSystemSettings::window(pid, r, layer);
        };
        WindowServerWindow noBounds = w(QRectF(0, 0, 900, 700));
        noBounds.bounds.reset();
        WindowServerWindow noLayer = w(QRectF(0, 0, 900, 700));
        noLayer.layer.reset();
        WindowServerWindow partial = w(QRectF(0, 0, 900, 700));
        partial.bounds->remove(QStringLiteral("X")); // a missing entry counts as 0
        QTest::newRow("320 wide is too narrow") << QList{w(QRectF(10, 10, 320, 600))} << QRectF();
        QTest::newRow("240 tall is too low") << QList{w(QRectF(10, 10, 800, 240))} << QRectF();
        QTest::newRow("321 x 241 qualifies") << QList{w(QRectF(10, 10, 321, 241))} << QRectF(10, 10, 321, 241);
        QTest::newRow("the larger one") << QList{w(QRectF(0, 0, 400, 300)), w(QRectF(50, 50, 900, 700))}
                                        << QRectF(50, 50, 900, 700);
        // 600 × 500 and 500 × 600 both cover 300 000 square points, so the first one listed wins.
        QTest::newRow("equal areas: nearer the front") << QList{w(QRectF(0, 0, 600, 500)), w(QRectF(50, 50, 500, 600))}
                                                       << QRectF(0, 0, 600, 500);
        QTest::newRow("another program's window") << QList{w(QRectF(0, 0, 900, 700), 7)} << QRectF();
        QTest::newRow("not an ordinary window") << QList{w(QRectF(0, 0, 900, 700), 4242, 25)} << QRectF();
        // A window missing its layer or its bounds is skipped.
        QTest::newRow("no layer, no bounds") << QList{noLayer, noBounds} << QRectF();
        QTest::newRow("a bounds entry missing") << QList{partial} << QRectF(0, 0, 900, 700);
    }

    void windowChoice()
    {
        QFETCH(QList<WindowServerWindow>, windows);
        QFETCH(QRectF, expected);
        FakeSystemSettings system;
        putInFront(system, windows);
        const std::optional<SystemSettingsWindow> found = SystemSettingsWindowFinder::frontmostWindow(system);
        QCOMPARE(found.has_value(), !expected.isNull());
        if (found) {
            // The expected values are window-server bounds, so the test flips them itself against
            // the 900-point main screen before comparing.
            const QRectF appKit(expected.x(), 900 - expected.y() - expected.height(), expected.width(),
                                expected.height());
            compareRect(found->frame, appKit);
        }
    }

    void nothingIsReadWhileAnotherProgramIsInFront()
    {
        FakeSystemSettings system;
        putInFront(system, {FakeSystemSettings::window(4242, QRectF(0, 0, 900, 700))});
        system.frontmost = QStringLiteral("org.example.editor");
        QVERIFY(!SystemSettingsWindowFinder::frontmostWindow(system));
        system.frontmost.reset();
        QVERIFY(!SystemSettingsWindowFinder::frontmostWindow(system));
        // No list read at all shows that the frontmost check runs before the window list is
        // touched.
        QCOMPARE(system.windowListReads, 0);
        system.frontmost = SystemSettingsWindowFinder::bundleIdentifier;
        system.windows.reset(); // the list cannot be read
        QVERIFY(!SystemSettingsWindowFinder::frontmostWindow(system));
    }

    void linksInOrderUntilOneOpens_data()
    {
        QTest::addColumn<int>("opening"); // index of the link that opens; -1: none
        QTest::addColumn<int>("tried");
        QTest::newRow("the first") << 0 << 1;
        QTest::newRow("the second") << 1 << 2;
        QTest::newRow("none") << -1 << 3;
    }

    // present tries the deep links in order and stops at the first that opens. FakeSystemSettings
    // opens only links listed in opensLinks, so with none listed all three are tried.
    void linksInOrderUntilOneOpens()
    {
        QFETCH(int, opening);
        QFETCH(int, tried);
        GuideFixture f;
        const QStringList links = ScreenRecordingPermissionGuide::deepLinks();
        QCOMPARE(links.size(), 3);
        if (opening >= 0)
            f.system.opensLinks = {QUrl(links.at(opening))};
        f.guide->present();
        QCOMPARE(f.system.openedLinks.size(), tried);
        for (int i = 0; i < tried; ++i)
            QCOMPARE(f.system.openedLinks.at(i).toString(), links.at(i));
        // Even when nothing opened the panel exists and tracking runs.
        QVERIFY(f.guide->panel());
        QVERIFY(f.guide->isTracking());
    }

    // Walks the guide's lifecycle: dismiss before present, a repeated present, ticks while the
    // settings window moves or loses the front, then dismiss and present again.
    void onePanelOneTimerAndNoUpdateAfterDismiss()
    {
        GuideFixture f;
        f.guide->dismiss(); // before any present: nothing
        QVERIFY(!f.guide->panel());
        f.guide->present();
        OverlayPanel *panel = f.guide->panel();
        QVERIFY(panel);
        QVERIFY(!panel->isVisible()); // the settings application is not in front
        f.guide->present();
        QCOMPARE(f.guide->panel(), panel);
        // A second present keeps a single pending 180 ms tick rather than adding another.
        QCOMPARE(f.scheduler.pendingDelays(), QList<int>{180});
        // Each present tries all three links, because the fixture opens none: 2 × 3 = 6.
        QCOMPARE(f.system.openedLinks.size(), 6); // asked again each time

        // The panel: a frameless tool window on top that never takes the focus.
        QVERIFY(panel->windowFlags().testFlag(Qt::Tool));
        QVERIFY(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(!panel->canBecomeKey());
        QCOMPARE(panel->level(), OverlayPanel::statusBarLevel);
        QCOMPARE(panel->size(), QSize(560, 118));

        // The settings window comes to the front: the next tick shows the
        // panel at its bottom edge (bottom-left origin (308, 216)).
        putInFront(f.system, {FakeSystemSettings::window(4242, QRectF(100, 100, 800, 600))});
        f.scheduler.advance(180);
        QVERIFY(panel->isVisible());
        // The 800-wide window at x 100 gives x 308, and its AppKit bottom, 900 − 100 − 600 = 200,
        // gives y 216. ScreenInfo::flipped turns that AppKit rect into the coordinates the panel's
        // frame is compared in.
        compareRect(panel->frame(), ScreenInfo::flipped(QRectF(308, 216, 560, 118), 900));
        // It follows the window as it moves.
        f.system.windows = QList{FakeSystemSettings::window(4242, QRectF(300, 100, 800, 600))};
        f.scheduler.advance(180);
        // Moving the window 200 to the right moves the panel from 308 to 508.
        QCOMPARE(panel->frame().x(), 508.0);
        // Another program in front: hidden, tracking goes on.
        f.system.frontmost = QStringLiteral("org.example.editor");
        f.scheduler.advance(180);
        QVERIFY(!panel->isVisible());
        // Hiding does not stop tracking: one tick stays pending.
        QCOMPARE(f.scheduler.pendingCount(), 1);

        f.system.frontmost = SystemSettingsWindowFinder::bundleIdentifier;
        f.guide->dismiss();
        QVERIFY(!f.guide->isTracking());
        // After dismiss, runAll returns 0: no tick is left that could show the panel again.
        QCOMPARE(f.scheduler.runAll(), 0); // no late update shows it again
        QVERIFY(!panel->isVisible());
        f.guide->dismiss(); // twice: nothing more
        f.guide->present(); // the same panel again
        QCOMPARE(f.guide->panel(), panel);
        // The settings application is frontmost again, so present shows the reused panel at once,
        // without waiting for a tick.
        QVERIFY(panel->isVisible());
    }

    void backButtonDismisses()
    {
        GuideFixture f;
        putInFront(f.system, {FakeSystemSettings::window(4242, QRectF(100, 100, 800, 600))});
        f.guide->present();
        QVERIFY(f.guide->panel()->isVisible());
        // The tooltip takes its name from the fixture's bundle info.
        QAbstractButton *back = f.guide->view()->backButton();
        QCOMPARE(back->toolTip(), QStringLiteral("Back to Velmorax"));
        // Clicking hides the panel and stops tracking, as dismiss does.
        back->click();
        QVERIFY(!f.guide->panel()->isVisible());
        QVERIFY(!f.guide->isTracking());
        saveShot(f.guide->view()->grab().toImage(), QStringLiteral("guide-panel.png"));
    }

    void linuxSettingsKeepThePanelHidden()
    {
        GuideFixture f;
        LinuxSystemSettings desktop;
        // The guide is built on LinuxSystemSettings instead of the fake. After five ticks the
        // panel is still hidden, yet tracking keeps running.
        ScreenRecordingPermissionGuide guide({&desktop, &f.scheduler, &f.levels, f.bundle.get(), &f.info});
        guide.present();
        QVERIFY(guide.panel());
        QVERIFY(!guide.panel()->isVisible());
        f.scheduler.advance(180 * 5);
        QVERIFY(!guide.panel()->isVisible());
        QVERIFY(guide.isTracking());
    }

    // A press drags exactly one item, the install folder's file URL, as a
    // copy, with the row hidden while the drag runs.
    void tileDragsOneFileUrl_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("install folder") << true;
        QTest::newRow("build tree: the program's folder") << false;
    }

    void tileDragsOneFileUrl()
    {
        QFETCH(bool, installed);
        // Both locator paths are this folder, so the expected URL is the same whether or not the
        // marker file is written.
        QTemporaryDir folder;
        if (installed) {
            QFile marker(QDir(folder.path()).filePath(BundleLocator::markerFileName()));
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.write(BundleLocator::bundleIdentifier().toUtf8());
        }
        MarkerBundleLocator bundle(folder.path(), folder.path());
        StaticBundleInfo info;
        VelmoraxAppDragTileView tile(bundle, info);
        tile.resize(434, 43);
        tile.show();
        int drags = 0;
        QList<QUrl> urls;
        QStringList formats;
        Qt::DropActions actions;
        bool rowHiddenDuringDrag = false;
        // The injected runner replaces the real drag loop, so the test never blocks on a drag. It
        // records what would be dragged and then refuses the drop.
        tile.setDragRunner([&](QDrag *drag, Qt::DropActions offered) {
            ++drags;
            urls = drag->mimeData()->urls();
            formats = drag->mimeData()->formats();
            actions = offered;
            // Read inside the runner, that is while the drag is running.
            rowHiddenDuringDrag = !tile.row()->isVisible();
            return Qt::IgnoreAction; // refused
        });
        QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(40, 20)); // no move needed
        QCOMPARE(drags, 1);
        QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
        QCOMPARE(formats, QStringList{"text/uri-list"});
        QCOMPARE(actions, Qt::DropActions(Qt::CopyAction));
        QVERIFY(rowHiddenDuringDrag);
        // After the refused drag the row is shown again.
        QVERIFY(tile.row()->isVisible());
        // A right-button press starts no drag.
        QTest::mousePress(&tile, Qt::RightButton, {}, QPoint(40, 20));
        QCOMPARE(drags, 1);
    }

    // displayName prefers CFBundleDisplayName when it is a string, even an empty one; otherwise it
    // uses CFBundleName. Failing both, it uses the bundle folder's name without .app, here
    // Velmorax from /Applications/Velmorax.app.
    void tileName_data()
    {
        QTest::addColumn<QVariantHash>("keys");
        QTest::addColumn<QString>("name");
        QTest::newRow("display name") << QVariantHash{{"CFBundleDisplayName", "Velmorax Beta"}, {"CFBundleName", "Velmorax"}}
                                      << "Velmorax Beta";
        QTest::newRow("an empty display name counts") << QVariantHash{{"CFBundleDisplayName", ""}, {"CFBundleName", "V"}}
                                                      << "";
        // 3 is not a string, so the display name is passed over.
        QTest::newRow("bundle name") << QVariantHash{{"CFBundleDisplayName", 3}, {"CFBundleName", "Velmorax"}}
                                     << "Velmorax";
        QTest::newRow("the folder's name") << QVariantHash{} << "Velmorax";
    }

    void tileName()
    {
        QFETCH(QVariantHash, keys);
        QFETCH(QString, name);
        QCOMPARE(VelmoraxAppDragTileView::displayName(StaticBundleInfo(keys), "/Applications/Velmorax.app"), name);
    }

    // The same tile is checked under two palettes in turn, so isDark and both row colours must
    // follow the current palette rather than be fixed when the tile is built.
    void tileFollowsThePalette()
    {
        MarkerBundleLocator bundle(QDir::tempPath(), QDir::tempPath());
        StaticBundleInfo info;
        VelmoraxAppDragTileView tile(bundle, info);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::WindowText, Qt::white);
        tile.setPalette(dark);
        QVERIFY(tile.isDark());
        QCOMPARE(tile.rowBackground(), QColor::fromRgbF(1, 1, 1, 0.07f));
        QCOMPARE(tile.rowBorder(), QColor::fromRgbF(1, 1, 1, 0.09f));
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xf2, 0xf2, 0xf2));
        light.setColor(QPalette::WindowText, Qt::black);
        tile.setPalette(light);
        QVERIFY(!tile.isDark());
        QCOMPARE(tile.rowBackground(), QColor::fromRgbF(1, 1, 1, 0.68f));
        QCOMPARE(tile.rowBorder(), QColor::fromRgbF(0, 0, 0, 0.08f));
    }

    void guideViewLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    // Renders the guide view in dark and light palettes. The fill gives the image defined pixels
    // wherever the view paints nothing, since a new QImage's pixels are uninitialized.
    void guideViewLooks()
    {
        QFETCH(bool, dark);
        GuideFixture f;
        // The third argument is an empty callable, so nothing happens if the view invokes it.
        ScreenRecordingPermissionGuideView view(*f.bundle, f.info, [] {});
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(0x26, 0x27, 0x2b) : QColor(0xf2, 0xf2, 0xf2));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        view.setPalette(palette);
        QCOMPARE(view.size(), QSize(560, 118));
        QCOMPARE(view.tile()->size(), QSize(434, 43));
        // The tile inherits the palette set on its parent view, so its darkness follows the view's
        // palette.
        QCOMPARE(view.tile()->isDark(), dark);
        QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(dark ? QColor(0x40, 0x40, 0x48) : QColor(0xc8, 0xcc, 0xd4));
        view.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        saveShot(shot, dark ? QStringLiteral("guide-dark.png") : QStringLiteral("guide-light.png"));
    }
};

QTEST_MAIN(PermissionGuideTest)
#include "tst_permissionguide.moc"
