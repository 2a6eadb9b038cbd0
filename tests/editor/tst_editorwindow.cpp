// The editor window's root: pane sizes by width, drawing order, the update
// banner (a real checker and installer against a stand-in release server,
// and its blurred surface over a high-contrast pattern) and the lifecycle
// hooks.
#include "editor/BottomQuickBar.h"
#include "editor/ContentView.h"
#include "editor/EditorLayout.h"
#include "canvas/ElidedPushButton.h"
#include "editor/ExportControls.h"
#include "editor/SymbolButton.h"
#include "editor/TopEditorBar.h"
#include "editor/UpdateNowBanner.h"
#include "canvas/PanelShape.h"
#include "canvas/StyledButton.h"
#include "platform/BundleInfo.h"
#include "platform/BundleLocator.h"
#include "update/AppUpdateChecker.h"
#include "update/AppUpdateInstaller.h"

#include "EditorFixture.h"
#include "support/FakePermissionStore.h"
#include "support/FakeVideoPlayer.h"
#include "support/ReleaseServer.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QtTest>

using testsupport::ReleaseServer;

namespace {

const QString manifestPath = QStringLiteral("/downloads/latest.json");
const QString packagePath = QStringLiteral("/downloads/Velmorax-update-9.tar.gz");

// A release of `version` (build 9, or 1 like the running program for "1.0.0").
QByteArray manifestJson(const QString &version, const QUrl &download)
{
    const QString build = version == QLatin1String("1.0.0") ? QStringLiteral("1") : QStringLiteral("9");
    return QStringLiteral(R"({"version":"%1","build":%3,"minimum_system_version":"1.0",)"
                          R"("released_at":"2025-01-01T00:00:00Z","download_url":"%2",)"
                          R"("sha256":"00","release_notes":[]})")
        .arg(version, download.toString(), build)
        .toUtf8();
}

// Notes whether the update monitor was running when the watched window was
// first painted.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(const AppUpdateChecker *checker) : m_checker(checker) {}
    bool painted = false;
    bool monitoringWhenPainted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            monitoringWhenPainted = m_checker->isMonitoring();
        }
        return false;
    }

private:
    const AppUpdateChecker *m_checker;
};

// What lies under the banner in the tests of its surface: on each half,
// one-pixel black and white checks, or plain black or white.
class PatternBackdrop : public QWidget
{
public:
    enum class Fill { checks, black, white };

    explicit PatternBackdrop(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    Fill left = Fill::checks;
    Fill right = Fill::checks;
    int paints = 0;

    void fillBoth(Fill fill)
    {
        left = right = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter painter(this);
        const int half = width() / 2;
        paintHalf(painter, QRect(0, 0, half, height()), left);
        paintHalf(painter, QRect(half, 0, width() - half, height()), right);
    }

private:
    static void paintHalf(QPainter &painter, const QRect &area, Fill fill)
    {
        if (fill != Fill::checks) {
            painter.fillRect(area, fill == Fill::black ? Qt::black : Qt::white);
            return;
        }
        QImage checks(2, 2, QImage::Format_RGB32);
        checks.setPixel(0, 0, qRgb(0, 0, 0));
        checks.setPixel(1, 1, qRgb(0, 0, 0));
        checks.setPixel(1, 0, qRgb(255, 255, 255));
        checks.setPixel(0, 1, qRgb(255, 255, 255));
        painter.fillRect(area, QBrush(checks));
    }
};

// The banner over the pattern, in a window of its own.
struct BannerOverPattern
{
    explicit BannerOverPattern(AppUpdateChecker *checker)
    {
        host.resize(700, 120);
        backdrop = new PatternBackdrop(&host);
        backdrop->setGeometry(host.rect());
        banner = new UpdateNowBanner(checker, &host);
        banner->move((host.width() - banner->width()) / 2, 30);
        banner->raise();
    }

    // The banner's pixels away from its children and its rims: the bare
    // surface, where only what lies under it can make a pattern.
    QList<QPoint> surfacePoints() const
    {
        QRegion children;
        for (const QWidget *child : banner->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            children += child->geometry().adjusted(-3, -3, 3, 3);
        const QRectF inner = QRectF(banner->rect()).adjusted(3, 3, -3, -3);
        QList<QPoint> points;
        for (int y = 0; y < banner->height(); ++y) {
            for (int x = 0; x < banner->width(); ++x) {
                const QPoint point(x, y);
                if (!children.contains(point) && PanelShape::contains(inner, 17, QPointF(point) + QPointF(0.5, 0.5)))
                    points.append(point + banner->pos());
            }
        }
        return points;
    }

    QWidget host;
    PatternBackdrop *backdrop;
    UpdateNowBanner *banner;
};

// Keeps the regions of the watched widget's paint events.
class PaintRegionWatch : public QObject
{
public:
    explicit PaintRegionWatch(QList<QRegion> *regions) : m_regions(regions) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_regions->append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }

private:
    QList<QRegion> *m_regions;
};

// Keeps the installation it is asked for; the test ends it with the
// installer's own signals.
class HeldInstaller : public AppUpdateInstaller
{
public:
    using AppUpdateInstaller::AppUpdateInstaller;
    void install(const VelmoraxUpdateManifest &) override { ++asked; }
    int asked = 0;
};

int brightness(const QImage &image, const QPoint &point)
{
    return qGray(image.pixel(point));
}

} // namespace

class TestEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paneSizesFollowTheRootWidth_data();
    void paneSizesFollowTheRootWidth();
    void topBarIsDrawnOverCanvasOverBottomBar();
    void minimumSizeIsTheContentsBelowTheMenuBar();
    void narrowerThanTheMinimumKeepsTheControls_data();
    void narrowerThanTheMinimumKeepsTheControls();
    void sidebarSlotTakesTheInspector();

    void readyPermissionEndsPollingOnlyOnTurningReady();
    void hidingEndsPermissionPolling();
    void everyActivationRefreshesOnceAndShowingStartsTheMonitor();

    void bannerExistsOnlyWhileAnUpdateIsAvailable();
    void bannerHoldsInstallingDuringADownloadAndShowsTheHintAfterAFailure();
    void bannerStaysAtTheTopCentreInEveryState_data();
    void bannerStaysAtTheTopCentreInEveryState();
    void bannerMakesWayForWiderExportControls();
    void updateNowOutsideAnInstallSaysWhyInTheStatusLine();
    void bannerBlursWhatLiesUnderIt_data();
    void bannerBlursWhatLiesUnderIt();
    void bannerFollowsAChangeUnderPartOfIt();

    void screenshotsOnRequest();

private:
    std::unique_ptr<ContentView> makeView(PermissionStore *permission = nullptr,
                                          CanvasWorkspace::VideoPlayerFactory videoPlayers = {});
    std::unique_ptr<AppUpdateChecker> makeChecker();
    void refreshAndWait(AppUpdateChecker &checker);

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<ReleaseServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<MarkerBundleLocator> m_locator;
    std::unique_ptr<AppUpdateInstaller> m_installer;
    std::unique_ptr<AppUpdateChecker> m_checker;
    StaticBundleInfo m_info;
    QTemporaryDir m_workRoot;
};

void TestEditorWindow::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    m_server = std::make_unique<ReleaseServer>();
    QVERIFY(m_server->start());
    m_network = std::make_unique<QNetworkAccessManager>();
    // A self-contained install, so the installer goes as far as the download.
    const QString install = m_workRoot.filePath(QStringLiteral("opt/Velmorax"));
    QVERIFY(QDir().mkpath(install));
    QFile marker(QDir(install).filePath(BundleLocator::markerFileName()));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write(BundleLocator::bundleIdentifier().toUtf8());
    marker.close();
    m_locator = std::make_unique<MarkerBundleLocator>(install, m_workRoot.filePath(QStringLiteral("opt")));
    m_installer = std::make_unique<AppUpdateInstaller>(
        AppUpdateInstaller::Services{m_locator.get(), nullptr, nullptr, m_workRoot.filePath(QStringLiteral("cache")), QString()});
    m_info = StaticBundleInfo();
    m_info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"), m_server->url(manifestPath).toString());
    m_info.setValue(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0"));
    m_info.setValue(QStringLiteral("CFBundleVersion"), QStringLiteral("1"));
    m_server->setJson(manifestPath, manifestJson(QStringLiteral("1.0.0"), m_server->url(packagePath)));
    m_checker = std::make_unique<AppUpdateChecker>(m_info, m_network.get(), m_installer.get());
}

void TestEditorWindow::cleanup()
{
    m_checker.reset();
    m_installer.reset();
    m_locator.reset();
    m_network.reset();
    m_server.reset();
    m_fixture.reset();
}

std::unique_ptr<ContentView> TestEditorWindow::makeView(PermissionStore *permission,
                                                        CanvasWorkspace::VideoPlayerFactory videoPlayers)
{
    ContentView::Services services;
    services.editorState = &m_fixture->state;
    services.captureStore = m_fixture->store.get();
    services.captureActions = &m_fixture->actions;
    services.permission = permission;
    services.updateChecker = m_checker.get();
    services.settingsOpener = &m_fixture->opener;
    services.settings = &m_fixture->settingsStore;
    services.notifications = &m_fixture->hub;
    services.videoPlayers = std::move(videoPlayers);
    return std::make_unique<ContentView>(services);
}

void TestEditorWindow::refreshAndWait(AppUpdateChecker &checker)
{
    bool done = false;
    checker.refresh([&done] { done = true; });
    QTRY_VERIFY(done);
}

void TestEditorWindow::minimumSizeIsTheContentsBelowTheMenuBar()
{
    // As in the editor window: the content under a menu bar. Shrunk as far as
    // it goes, the content keeps 920 × 620 and the bottom bar stays whole.
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Velmorax"))->addAction(QStringLiteral("Settings\u2026"));
    auto view = makeView();
    ContentView *content = view.release();
    window.setCentralWidget(content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(300, 200);
    QTRY_COMPARE(content->size(), QSize(920, 620));
    QVERIFY(window.height() >= 620 + window.menuBar()->height());
    const QRect bottom = content->bottomBar()->geometry();
    QCOMPARE(bottom, QRect(224, 620 - 70, 920 - 224, 70));
    QVERIFY(content->rect().contains(bottom));
}

void TestEditorWindow::narrowerThanTheMinimumKeepsTheControls_data()
{
    // Sizes a tiling window manager gives the window's content.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fullSidebar"); // the sidebar keeps its 224 points
    QTest::newRow("796 wide") << QSize(796, 900) << true;
    QTest::newRow("533 wide: the sidebar gives way") << QSize(533, 900) << false;
    QTest::newRow("420 wide and 480 high") << QSize(420, 480) << false;
}

void TestEditorWindow::narrowerThanTheMinimumKeepsTheControls()
{
    QFETCH(QSize, size);
    QFETCH(bool, fullSidebar);
    m_fixture->capture();
    auto view = makeView();
    view->resize(size);
    view->show();
    QCoreApplication::processEvents();
    // Laid out in what it is given, not at 920 × 620 with the rest cut off.
    QCOMPARE(view->size(), size);
    const QRect root = view->rect();
    const auto place = [&view](const QWidget *w) { return QRect(w->mapTo(view.get(), QPoint(0, 0)), w->size()); };

    // Export and its save button, and the gear: whole, on screen, not
    // squeezed (the save button may lend a little of its padding to its
    // name, which still shows whole).
    const ExportControls *exports = view->topBar()->exportControls();
    for (const QWidget *control : QList<const QWidget *>{exports->exportButton(), exports->saveButton(),
                                                         view->topBar()->settingsButton()}) {
        QVERIFY2(root.contains(place(control)), control->metaObject()->className());
        const int least = control == exports->saveButton() ? control->minimumSizeHint().width()
                                                           : control->sizeHint().width();
        QVERIFY2(control->width() >= least,
                 qPrintable(QStringLiteral("%1 wide, asks for %2").arg(control->width()).arg(least)));
    }
    QCOMPARE(exports->saveButton()->text(), QStringLiteral("PNG"));
    auto *save = qobject_cast<ElidedPushButton *>(exports->saveButton());
    QVERIFY(save);
    QCOMPARE(save->shownText(), QStringLiteral("PNG"));
    // The strip shows its first button at least; the others scroll into view.
    const QRect strip = place(view->topBar()->controlStrip());
    QVERIFY(root.contains(strip));
    QVERIFY(strip.contains(place(view->topBar()->captureButton(CaptureMode::area))));
    // The bottom bar's zoom menu and quick buttons.
    QVERIFY(root.contains(place(view->bottomBar()->zoomMenu())));
    for (const QWidget *button : view->bottomBar()->quickButtons())
        QVERIFY(root.contains(place(button)));

    // The columns share the width; the sidebar gives way first.
    const int sidebar = view->sidebar()->isVisible() ? view->sidebar()->width() : 0;
    QCOMPARE(sidebar + view->topBar()->width(), size.width());
    QCOMPARE(view->workspace()->geometry().right(), root.right());
    QCOMPARE(view->bottomBar()->geometry().bottom(), root.bottom());
    if (fullSidebar)
        QCOMPARE(sidebar, 224);
    else
        QVERIFY(sidebar < 224);

    // "Fit" fits: the canvas lies inside the workspace, touching its area
    // on two sides.
    QCOMPARE(view->workspace()->canvasZoom(), QStringLiteral("Fit"));
    const QRectF area = view->workspace()->canvasArea();
    const QRectF canvas = view->workspace()->displayedCanvasRect();
    QVERIFY(!canvas.isEmpty());
    QVERIFY2(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(canvas),
             qPrintable(QStringLiteral("canvas %1x%2 in an area %3x%4")
                            .arg(canvas.width()).arg(canvas.height()).arg(area.width()).arg(area.height())));
    QVERIFY(qAbs(canvas.width() - area.width()) < 1 || qAbs(canvas.height() - area.height()) < 1);
    QVERIFY(QRectF(view->workspace()->rect()).contains(area));
}

void TestEditorWindow::paneSizesFollowTheRootWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("sidebar");
    QTest::addColumn<qreal>("topBar");
    QTest::newRow("920: the sidebar's minimum, not 211.6") << 920 << 224.0 << 116.0;
    QTest::newRow("1059: one point short of the tall top bar") << 1059 << 243.57 << 116.0;
    QTest::newRow("1060: the root's width, not the column's, decides") << 1060 << 243.8 << 124.0;
    QTest::newRow("1280") << 1280 << 294.4 << 124.0;
    QTest::newRow("1400: the sidebar's maximum, not 322") << 1400 << 310.0 << 124.0;
}

void TestEditorWindow::paneSizesFollowTheRootWidth()
{
    QFETCH(int, width);
    QFETCH(qreal, sidebar);
    QFETCH(qreal, topBar);
    QVERIFY(qAbs(EditorLayout::sidebarWidth(width) - sidebar) < 1e-9);
    QCOMPARE(EditorLayout::topBarHeight(width), topBar);

    auto view = makeView();
    view->resize(width, 700);
    view->show();
    const int left = qRound(sidebar);
    QCOMPARE(view->sidebar()->geometry(), QRect(0, 0, left, 700));
    // The bar's frame is topBar high; its rows may reach over the canvas's top.
    QCOMPARE(view->topBar()->pos(), QPoint(left, 0));
    QCOMPARE(view->topBar()->width(), width - left);
    QVERIFY(view->topBar()->height() >= int(topBar) && view->topBar()->height() <= 124);
    QCOMPARE(view->bottomBar()->geometry(), QRect(left, 700 - 70, width - left, 70));
    QCOMPARE(view->workspace()->geometry(), QRect(left, int(topBar), width - left, 700 - int(topBar) - 70));
    QVERIFY(!view->banner());
}

void TestEditorWindow::topBarIsDrawnOverCanvasOverBottomBar()
{
    auto view = makeView();
    view->resize(1280, 800);
    const QObjectList order = view->children();
    QVERIFY(order.indexOf(view->bottomBar()) < order.indexOf(view->workspace()));
    QVERIFY(order.indexOf(view->workspace()) < order.indexOf(view->topBar()));
}

void TestEditorWindow::sidebarSlotTakesTheInspector()
{
    auto view = makeView();
    view->resize(1280, 800);
    view->show();
    auto *inspector = new QWidget;
    view->setSidebar(inspector);
    QCOMPARE(view->sidebar(), inspector);
    QCOMPARE(inspector->parentWidget(), view.get());
    QCOMPARE(inspector->geometry(), QRect(0, 0, 294, 800));
}

void TestEditorWindow::readyPermissionEndsPollingOnlyOnTurningReady()
{
    FakePermissionStore permission(true);
    auto view = makeView(&permission);
    view->resize(1000, 700);
    view->show();
    // Already ready when the root came: no call; an unchanged assignment: none.
    permission.assign(true);
    QCOMPARE(permission.endCalls, 0);
    permission.assign(false);
    QCOMPARE(permission.endCalls, 0);
    permission.assign(false);
    QCOMPARE(permission.endCalls, 0);
    permission.assign(true);
    QCOMPARE(permission.endCalls, 1);
    permission.assign(true);
    QCOMPARE(permission.endCalls, 1);
}

void TestEditorWindow::hidingEndsPermissionPolling()
{
    FakePermissionStore permission(false);
    auto view = makeView(&permission);
    view->resize(1000, 700);
    view->show();
    QCOMPARE(permission.endCalls, 0);
    view->hide();
    QCOMPARE(permission.endCalls, 1);
}

void TestEditorWindow::everyActivationRefreshesOnceAndShowingStartsTheMonitor()
{
    auto view = makeView();
    view->resize(1000, 700);
    QVERIFY(!m_checker->isMonitoring());
    FirstPaintWatch watch(m_checker.get());
    view->installEventFilter(&watch);
    view->show();
    // Not while the window is being shown, nor before its first frame is
    // painted: on the turn after that paint.
    QVERIFY(!m_checker->isMonitoring());
    QTRY_VERIFY(m_checker->isMonitoring());
    QVERIFY(watch.painted);
    QVERIFY(!watch.monitoringWhenPainted);
    view->removeEventFilter(&watch);
    // The monitor's first check (showing the window may also activate the program).
    QTRY_VERIFY(m_server->requestCount(manifestPath) >= 1);
    m_checker->setFreshAnswerAge(std::chrono::milliseconds(250));
    QTRY_VERIFY(!m_checker->isChecking());
    QTest::qWait(300);
    const int base = m_server->requestCount(manifestPath);

    // Two activations in a row: one check, the second joining the first.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QTRY_COMPARE(m_server->requestCount(manifestPath), base + 1);
    QTRY_VERIFY(!m_checker->isChecking());
    QTest::qWait(200);
    QCOMPARE(m_server->requestCount(manifestPath), base + 1);
    // Once its answer is no longer fresh, the next activation checks again.
    QTest::qWait(300);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(m_server->requestCount(manifestPath), base + 2);
}

void TestEditorWindow::bannerExistsOnlyWhileAnUpdateIsAvailable()
{
    auto view = makeView();
    view->resize(1280, 800);
    // Its place depends on where the top bar's controls are laid out.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    refreshAndWait(*m_checker);
    QVERIFY(!m_checker->isUpdateAvailable());
    QVERIFY(!view->banner());
    QVERIFY(!view->findChild<UpdateNowBanner *>());

    m_server->setJson(manifestPath, manifestJson(QStringLiteral("2.0"), m_server->url(packagePath)));
    refreshAndWait(*m_checker);
    UpdateNowBanner *banner = view->banner();
    QVERIFY(banner);
    QCOMPARE(banner->y(), 14);
    QVERIFY(qAbs(banner->geometry().center().x() - 640) <= 1);
    QCOMPARE(banner->titleLabel()->text(), QStringLiteral("Velmorax V2.0"));
    QCOMPARE(banner->detailLabel()->text(), QStringLiteral("Installs over your current Velmorax app and reopens it."));
    QCOMPARE(banner->button()->text(), QStringLiteral("Update now"));
    QVERIFY(banner->button()->isEnabled());
    QCOMPARE(view->children().constLast(), banner);

    m_server->setJson(manifestPath, manifestJson(QStringLiteral("1.0.0"), m_server->url(packagePath)));
    refreshAndWait(*m_checker);
    QVERIFY(!view->banner());
    QVERIFY(!view->findChild<UpdateNowBanner *>());
}

void TestEditorWindow::bannerHoldsInstallingDuringADownloadAndShowsTheHintAfterAFailure()
{
    // The package answers late, and then does not match its checksum.
    m_server->setJson(manifestPath, manifestJson(QStringLiteral("2.0"), m_server->url(packagePath)));
    m_server->setResponse(packagePath, ReleaseServer::Response{200, "not the package", "application/gzip", {}, 1500});
    auto view = makeView();
    view->resize(1280, 800);
    refreshAndWait(*m_checker);
    UpdateNowBanner *banner = view->banner();
    QVERIFY(banner);

    QTest::mouseClick(banner->button(), Qt::LeftButton);
    QTRY_VERIFY(m_checker->isInstallingUpdate());
    QCOMPARE(banner->button()->text(), QStringLiteral("Installing\u2026"));
    QVERIFY(!banner->button()->isEnabled());
    QCOMPARE(banner->detailLabel()->text(), QStringLiteral("Downloading update\u2026"));
    // A click on the locked button starts nothing more.
    QTest::mouseClick(banner->button(), Qt::LeftButton);
    QTest::qWait(500);
    QVERIFY(m_checker->isInstallingUpdate());
    QCOMPARE(banner->detailLabel()->text(), m_checker->status());

    QTRY_VERIFY(!m_checker->isInstallingUpdate());
    QCOMPARE(m_server->requestCount(packagePath), 1);
    QVERIFY(m_checker->status() != UpdateNowBanner::readyDetail());
    QCOMPARE(view->banner(), banner);
    QCOMPARE(banner->detailLabel()->text(), UpdateNowBanner::readyDetail());
    QCOMPARE(banner->button()->text(), QStringLiteral("Update now"));
    QVERIFY(banner->button()->isEnabled());
}

void TestEditorWindow::bannerStaysAtTheTopCentreInEveryState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("width");
    // Whether the banner keeps its place 14 points below the top (else it
    // stands below the top bar) at `width`; then the same at the width the
    // window takes next.
    QTest::addColumn<bool>("atTheTop");
    QTest::addColumn<int>("thenWidth");
    QTest::addColumn<bool>("thenAtTheTop");
    struct Width
    {
        int width;
        // The states whose banner fits beside the gear at this width (the
        // download's short line makes the narrowest banner).
        QStringList atTheTop;
        int thenWidth;
        bool thenAtTheTop;
    };
    const QStringList states{"ready", "downloading", "installing", "after a failure"};
    // 420: narrower than the banner's content; 636: an i3 column; 920: the
    // width the window asks for.
    for (const Width &w : {Width{420, {}, 1280, true}, Width{636, {}, 1280, true},
                           Width{800, {"downloading"}, 1453, true},
                           Width{920, {"downloading"}, 1280, true}, Width{1280, states, 636, false}}) {
        for (const QString &state : states)
            QTest::addRow("%s, %d wide", qPrintable(state), w.width)
                << state << w.width << w.atTheTop.contains(state) << w.thenWidth << w.thenAtTheTop;
    }
}

// The banner is as wide as its texts, which change with the installation,
// or in a root narrower than that, 14 points narrower than the root on each
// side: whatever it shows, its centre stays within a point of the root's,
// also after the window's width changes, its button stays whole on screen,
// and it never covers the gear, Export or the save button. Where it fits
// beside them it stands 14 points below the top; where it would cover them,
// 14 points below the top bar.
void TestEditorWindow::bannerStaysAtTheTopCentreInEveryState()
{
    QFETCH(QString, state);
    QFETCH(int, width);
    QFETCH(bool, atTheTop);
    QFETCH(int, thenWidth);
    QFETCH(bool, thenAtTheTop);
    HeldInstaller installer(AppUpdateInstaller::Services{m_locator.get(), nullptr, nullptr,
                                                         m_workRoot.filePath(QStringLiteral("cache")), QString()});
    m_checker = std::make_unique<AppUpdateChecker>(m_info, m_network.get(), &installer);
    m_server->setJson(manifestPath, manifestJson(QStringLiteral("2.0"), m_server->url(packagePath)));
    auto view = makeView();
    view->resize(width, 800);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    refreshAndWait(*m_checker);
    UpdateNowBanner *banner = view->banner();
    QVERIFY(banner);

    QString detail = UpdateNowBanner::readyDetail();
    if (state != QLatin1String("ready")) {
        QTest::mouseClick(banner->button(), Qt::LeftButton);
        QTRY_COMPARE(installer.asked, 1);
        detail = QStringLiteral("Downloading update\u2026");
        if (state == QLatin1String("installing")) {
            emit installer.installStarted();
            detail = QStringLiteral("Installing update\u2026 Velmorax will reopen in a moment.");
        } else if (state == QLatin1String("after a failure")) {
            emit installer.installFailed(QStringLiteral("Velmorax cannot replace /home/someone/src/velmorax/build/bin "
                                                        "because it is not a Velmorax install folder."));
            detail = UpdateNowBanner::readyDetail();
        }
    }
    QCOMPARE(banner->detailLabel()->text(), detail);

    const auto verifyPlace = [&](bool top) {
        QCoreApplication::processEvents();
        QCOMPARE(banner->width(), std::min(banner->sizeHint().width(), view->width() - 2 * 14));
        const QPushButton *button = banner->button();
        QVERIFY(view->rect().contains(QRect(button->mapTo(view.get(), QPoint(0, 0)), button->size())));
        QVERIFY(button->width() >= button->sizeHint().width());
        const qreal centre = banner->x() + banner->width() / 2.0;
        QVERIFY2(qAbs(centre - view->width() / 2.0) <= 1,
                 qPrintable(QStringLiteral("the banner spans %1 to %2 in a root %3 wide")
                                .arg(banner->x())
                                .arg(banner->x() + banner->width())
                                .arg(view->width())));
        const ExportControls *exports = view->topBar()->exportControls();
        for (const QWidget *control : QList<const QWidget *>{view->topBar()->settingsButton(),
                                                             exports->exportButton(), exports->saveButton()}) {
            const QRect place(control->mapTo(view.get(), QPoint(0, 0)), control->size());
            QVERIFY2(!banner->geometry().intersects(place),
                     qPrintable(QStringLiteral("the banner spans %1 to %2, %3 spans %4 to %5 in a root %6 wide")
                                    .arg(banner->x())
                                    .arg(banner->x() + banner->width())
                                    .arg(QString::fromLatin1(control->metaObject()->className()))
                                    .arg(place.left())
                                    .arg(place.right() + 1)
                                    .arg(view->width())));
        }
        if (top) {
            QCOMPARE(banner->y(), 14);
        } else {
            // Over the canvas's top edge, clear of both bars.
            QCOMPARE(banner->y(), view->topBar()->geometry().bottom() + 1 + 14);
            QVERIFY(banner->geometry().bottom() < view->bottomBar()->y());
        }
    };
    verifyPlace(atTheTop);
    view->resize(thenWidth, 800);
    verifyPlace(thenAtTheTop);
}

// Near the narrowest root where the banner fits beside the gear, a wider
// save button ("Velmorax" for "PNG") moves the gear towards the banner: the
// banner makes way, and comes back once the button is narrow again.
void TestEditorWindow::bannerMakesWayForWiderExportControls()
{
    m_server->setJson(manifestPath, manifestJson(QStringLiteral("2.0"), m_server->url(packagePath)));
    auto view = makeView();
    view->resize(1280, 800);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    refreshAndWait(*m_checker);
    UpdateNowBanner *banner = view->banner();
    QVERIFY(banner);
    QCOMPARE(banner->y(), 14);
    int width = 1280;
    while (width > 920 && banner->y() == 14) {
        width -= 2;
        view->resize(width, 800);
    }
    view->resize(width + 2, 800);
    QCOMPARE(banner->y(), 14);
    const QWidget *gear = view->topBar()->settingsButton();
    const auto gearPlace = [&] { return QRect(gear->mapTo(view.get(), QPoint(0, 0)), gear->size()); };
    const QRect before = gearPlace();

    m_fixture->state.setExportFormat(ExportFormat::velmorax);
    QTRY_VERIFY(gearPlace().left() < before.left());
    QCOMPARE(view->topBar()->exportControls()->saveButton()->text(), QStringLiteral("Velmorax"));
    QVERIFY(!banner->geometry().intersects(gearPlace()));
    QVERIFY(banner->y() > view->topBar()->geometry().bottom());

    m_fixture->state.setExportFormat(ExportFormat::png);
    QTRY_COMPARE(gearPlace(), before);
    QCOMPARE(banner->y(), 14);
}

// Run from a folder that is not an install (a build folder), "Update now"
// installs nothing; the editor's status line says why, and the banner
// offers the update again.
void TestEditorWindow::updateNowOutsideAnInstallSaysWhyInTheStatusLine()
{
    const QString build = m_workRoot.filePath(QStringLiteral("src/velmorax/build/bin"));
    QVERIFY(QDir().mkpath(build));
    MarkerBundleLocator locator(build, m_workRoot.filePath(QStringLiteral("opt")));
    AppUpdateInstaller installer(AppUpdateInstaller::Services{&locator, nullptr, nullptr,
                                                              m_workRoot.filePath(QStringLiteral("cache")), QString()});
    m_checker = std::make_unique<AppUpdateChecker>(m_info, m_network.get(), &installer);
    m_server->setJson(manifestPath, manifestJson(QStringLiteral("2.0"), m_server->url(packagePath)));
    auto view = makeView();
    view->resize(1280, 800);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    refreshAndWait(*m_checker);
    UpdateNowBanner *banner = view->banner();
    QVERIFY(banner);
    const QString reason =
        QStringLiteral("Velmorax cannot replace %1 because it is not a Velmorax install folder.").arg(build);
    QVERIFY(m_fixture->store->status() != reason);

    QTest::mouseClick(banner->button(), Qt::LeftButton);
    QTRY_COMPARE(m_fixture->store->status(), reason);
    QTRY_VERIFY(view->workspace()->statusLine());
    QCOMPARE(view->workspace()->statusLine()->text(), reason);
    QCOMPARE(banner->button()->text(), QStringLiteral("Update now"));
    QVERIFY(banner->button()->isEnabled());
    QCOMPARE(m_server->requestCount(packagePath), 0);
}

void TestEditorWindow::bannerBlursWhatLiesUnderIt_data()
{
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("painted in its window") << true;
    QTest::newRow("rendered into a picture") << false;
}

// One-pixel checks under the banner leave next to no contrast through it,
// where a plain translucent fill lets them through at 14 % (36 levels); the
// surface is still translucent: over white it is lighter than over black.
void TestEditorWindow::bannerBlursWhatLiesUnderIt()
{
    QFETCH(bool, onScreen);
    BannerOverPattern f(m_checker.get());
    if (onScreen) {
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    }
    const auto shoot = [&](PatternBackdrop::Fill fill) {
        if (!onScreen) {
            f.backdrop->left = f.backdrop->right = fill;
            return f.host.grab().toImage();
        }
        const int paints = f.backdrop->paints;
        f.backdrop->fillBoth(fill);
        [&] { QTRY_VERIFY(f.backdrop->paints > paints); }();
        QCoreApplication::processEvents();
        return f.host.screen()->grabWindow(f.host.winId()).toImage();
    };
    const QImage checks = shoot(PatternBackdrop::Fill::checks);
    const QList<QPoint> points = f.surfacePoints();
    QVERIFY(points.size() > 1000);
    const QSet<QPoint> surface(points.cbegin(), points.cend());
    int contrast = 0;
    for (const QPoint &point : points) {
        for (const QPoint &next : {point + QPoint(1, 0), point + QPoint(0, 1)}) {
            if (surface.contains(next))
                contrast = std::max(contrast, std::abs(brightness(checks, point) - brightness(checks, next)));
        }
    }
    QVERIFY2(contrast <= 3, qPrintable(QString("neighbouring pixels differ by %1 levels").arg(contrast)));

    const auto mean = [&](const QImage &image) {
        qint64 sum = 0;
        for (const QPoint &point : points)
            sum += brightness(image, point);
        return double(sum) / double(points.size());
    };
    const double overWhite = mean(shoot(PatternBackdrop::Fill::white));
    const double overBlack = mean(shoot(PatternBackdrop::Fill::black));
    QVERIFY2(overWhite - overBlack > 20, qPrintable(QString("over white %1, over black %2").arg(overWhite).arg(overBlack)));
}

// When only part of what lies under the banner is repainted, the window
// shows the banner as a whole new paint would: the new part blurred in, the
// rest still blurred from what lies there.
void TestEditorWindow::bannerFollowsAChangeUnderPartOfIt()
{
    BannerOverPattern f(m_checker.get());
    f.backdrop->fillBoth(PatternBackdrop::Fill::white);
    QList<QRegion> bannerPaints;
    PaintRegionWatch watch(&bannerPaints);
    f.banner->installEventFilter(&watch);
    f.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    QTRY_VERIFY(f.backdrop->paints > 0 && !bannerPaints.isEmpty());

    const int paints = f.backdrop->paints;
    bannerPaints.clear();
    f.backdrop->left = PatternBackdrop::Fill::black;
    f.backdrop->update(0, 0, f.backdrop->width() / 2, f.backdrop->height());
    QTRY_VERIFY(f.backdrop->paints > paints);
    // The blur's reach beyond the left half follows on the next frame.
    QTest::qWait(50);
    // The banner was repainted over the left half and a little beyond (as
    // far as the blur reaches), never as a whole.
    QVERIFY(!bannerPaints.isEmpty());
    for (const QRegion &paint : std::as_const(bannerPaints))
        QVERIFY(paint.boundingRect().right() < f.banner->width() - 1);

    const QImage onScreen = f.host.screen()->grabWindow(f.host.winId()).toImage();
    const QImage whole = f.host.grab().toImage();
    int difference = 0;
    const QRect banner = f.banner->geometry();
    for (int y = banner.top(); y <= banner.bottom(); ++y) {
        for (int x = banner.left(); x <= banner.right(); ++x) {
            const QRgb a = onScreen.pixel(x, y), b = whole.pixel(x, y);
            difference = std::max({difference, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))});
        }
    }
    QVERIFY2(difference <= 2, qPrintable(QString("the window differs by %1 levels").arg(difference)));
}

// Writes the editor at 920, 1060, 1280 and 1400 points wide, empty, with a
// capture on a gradient with padding and shadow, in a device frame, and on a
// video backdrop, to $VELMORAX_SCREENSHOT_DIR when it is set.
void TestEditorWindow::screenshotsOnRequest()
{
    const QString dir = qEnvironmentVariable("VELMORAX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set VELMORAX_SCREENSHOT_DIR to write the editor's screenshots");
    QDir().mkpath(dir);
    QImage frame(640, 360, QImage::Format_RGB32);
    {
        QPainter painter(&frame);
        QLinearGradient gradient(0, 0, 640, 360);
        gradient.setColorAt(0, QColor(0x2b, 0x5f, 0x8a));
        gradient.setColorAt(1, QColor(0x8a, 0x3b, 0x6f));
        painter.fillRect(frame.rect(), gradient);
    }
    QList<FakeVideoPlayer *> players;
    auto view = makeView(nullptr, [&players] {
        auto player = std::make_unique<FakeVideoPlayer>();
        players.append(player.get());
        return player;
    });
    EditorState &state = m_fixture->state;
    const auto shoot = [&](const QString &scene) {
        for (const int width : {920, 1060, 1280, 1400}) {
            view->resize(width, 760);
            if (!players.isEmpty())
                players.last()->deliver(frame);
            QCoreApplication::processEvents();
            QVERIFY(view->grab().save(QDir(dir).filePath(QStringLiteral("editor-%1-%2.png").arg(scene).arg(width))));
        }
    };
    view->show();
    shoot(QStringLiteral("empty"));
    m_fixture->capture();
    state.setSelectedPreset(BackdropPreset::gradients().at(1));
    state.setPadding(48);
    state.setShadow(90);
    state.setCornerRadius(14);
    state.setInset(10);
    shoot(QStringLiteral("gradient"));
    state.setSelectedDeviceFrame(DeviceFrameStyle::macBook);
    shoot(QStringLiteral("frame"));
    state.setSelectedDeviceFrame(DeviceFrameStyle::none);
    state.setCustomBackgroundVideoPath(QStringLiteral("/videos/loop.mp4"));
    state.setLoopingBackgrounds(true);
    shoot(QStringLiteral("video"));
}

QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
