// What the user asks to open while a capture's picture is still to be taken
// (the history or the launcher by their hot keys, the editor or Settings from
// the tray, a pin or a preview that comes late, a countdown badge) is never
// drawn into that picture: it opens once the picture has been taken, or the
// capture has ended without one, and nothing asked for is lost.
//
// The coordinator signed in against the account server on loopback, the
// capture store, the program's real panels and windows on the X server, and
// a real grab of the screen. The grab (or the screenshot program's pick) is
// held at its start until the test lets it go, and the store's clock moves
// only when the test moves it: every request lands at the moment its row
// names, however busy the machine is.
#include "AccountDatabase.h"
#include "AccountServer.h"

#include "account/VelmoraxBackend.h"
#include "app/SettingsWindowOpener.h"
#include "app/ShellActions.h"
#include "app/ShellPanelFactory.h"
#include "app/VelmoraxServices.h"
#include "app/WindowPresenter.h"
#include "canvas/LevelRegistry.h"
#include "capture/CaptureStore.h"
#include "model/VelmoraxPrivacySettings.h"
#include "overlays/FloatingPinWindow.h"
#include "overlays/OverlayServices.h"
#include "overlays/ShellOverlayFactory.h"
#include "platform/AppActivation.h"
#include "platform/BundleInfo.h"
#include "platform/Environment.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"
#include "platform/SettingsStore.h"
#include "platform/SystemScreenshotTool.h"
#include "platform/XcbScreenGrabber.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "settings/SettingsWindow.h"
#include "update/AppUpdateInstaller.h"

#include "support/FakeHotKeyRegistrar.h"
#include "support/FakeKeychain.h"
#include "support/FakePermissionGuide.h"
#include "support/FakeScreenCaptureAccess.h"
#include "support/FakeTextRecognizer.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAppTerminator.h"
#include "support/RecordingProcessLauncher.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <memory>

namespace {

// The desktop's colour, under every place a panel of ours can open.
constexpr quint32 desktopColour = 0x2E8B57;

// When the row asks for its panel: while the store waits the pause before the
// grab, while the grab itself runs, while the user picks an area (the
// screenshot program takes its picture after the pick), or while a timed
// capture counts down.
enum class Moment { pause, grab, pick, countdown };

// What the row asks for.
enum class Ask {
    history,
    historyTwice,
    launcher,
    editor,
    settings,
    pin,
    // The preview of an earlier capture whose reading ends now.
    latePreview,
    // A timed capture asked for now: its badge.
    timerBadge,
    // Nothing: the badge of a countdown already under way must stay out.
    runningBadge,
};

// Counts a call under way on the capture thread.
struct Inside
{
    explicit Inside(std::atomic<int> &count) : count(count) { ++count; }
    ~Inside() { --count; }
    std::atomic<int> &count;
};

// The real grab of the screen, held at its start until released; or a grab
// that fails there.
class HeldGrabber : public ScreenGrabber
{
public:
    Result grab(const QString &screenName, bool withCursor) override
    {
        const Inside inside(busy);
        entered.release();
        gate.acquire();
        if (fails)
            return {QImage(), QStringLiteral("The screen could not be read."), {}};
        Result result = m_real.grab(screenName, withCursor);
        QMutexLocker lock(&mutex);
        picture = result.image;
        return result;
    }

    std::atomic<int> busy = 0;
    QSemaphore entered;
    QSemaphore gate;
    std::atomic<bool> fails = false;
    QMutex mutex;
    QImage picture;

private:
    XcbScreenGrabber m_real;
};

// The screenshot program: the user picks, then it takes the picture of the
// screen as it is then and writes it; or the user abandons the pick (Escape),
// and it ends with status 1.
class PickingTool : public SystemScreenshotTool
{
public:
    Result run(Selection, const QRect &, const QString &outputPath) override
    {
        const Inside inside(busy);
        entered.release();
        gate.acquire();
        if (abandoned)
            return {Result::Outcome::exited, 1, {}};
        const ScreenGrabber::Result shot = m_grabber.grab(QString(), false);
        {
            QMutexLocker lock(&mutex);
            picture = shot.image;
        }
        if (shot.image.isNull() || !shot.image.save(outputPath, "png"))
            return {Result::Outcome::exited, 1, {}};
        return {Result::Outcome::exited, 0, {}};
    }

    std::atomic<int> busy = 0;
    QSemaphore entered;
    QSemaphore gate;
    std::atomic<bool> abandoned = false;
    QMutex mutex;
    QImage picture;

private:
    XcbScreenGrabber m_grabber;
};

// The program's parts as the composition root puts them together, but for
// the stepped clock of the coordinator and the store.
struct Program
{
    explicit Program(const QString &accountUrl)
    {
        environment.setValue("VELMORAX_SUPABASE_URL", accountUrl);
        environment.setValue("VELMORAX_SUPABASE_PUBLISHABLE_KEY", "test-key");
        // The update check goes to a closed loopback port and fails quietly.
        info.setValue("VelmoraxUpdateManifestURL", "http://127.0.0.1:1/manifest.json");
        OverlayServices overlayServices;
        overlayServices.screens = &screens;
        overlayServices.scheduler = &panelScheduler;
        overlayServices.keys = &keys;
        overlayServices.hub = &hub;
        overlayServices.levels = &levels;
        overlayServices.editor = &presenter;
        overlays = std::make_unique<ShellOverlayFactory>(overlayServices);

        VelmoraxServices::Dependencies d;
        d.settings = settings.settings();
        d.info = &info;
        d.environment = &environment;
        d.keychain = &keychain;
        d.network = &network;
        d.installer = &installer;
        d.hotKeys = new FakeHotKeyRegistrar; // taken over
        d.screenAccess = &access;
        d.permissionGuide = &guide;
        d.launcher = &launcher;
        d.terminator = &terminator;
        d.executablePath = QStringLiteral("/opt/Velmorax/velmorax");
        d.scheduler = &scheduler;
        d.editorPresenter = &presenter;
        d.overlays = overlays.get();
        d.textRecognizer = &recognizer;
        d.capture.screenGrabber = &grabber;
        d.capture.screenshotTool = &tool;
        d.capture.screenInfo = &screens;
        d.capture.panels = &panels;
        d.capture.pinWindows = &pins;
        d.capture.cacheRoot = dir.path();
        services = std::make_unique<VelmoraxServices>(d);
        presenter.setOpeningGate(services->captureStore()->openingGate());

        settingsOpener = std::make_unique<SettingsWindowOpener>([this] {
            SettingsServices shared;
            shared.shortcuts = services->shortcutSettings();
            shared.backend = services->backend();
            shared.updateChecker = services->updateChecker();
            shared.screenRecording = services->screenRecording();
            shared.settings = &settingsStore;
            shared.keys = &keys;
            shared.hotKeys = services->hotKeyDiversion();
            return shared;
        });
        settingsOpener->setOpeningGate(services->captureStore()->openingGate());
        actions = std::make_unique<ShellActions>(services.get(), &presenter, settingsOpener.get(), [] {});

        editor.setWindowTitle(QStringLiteral("Velmorax"));
        presenter.addWindow(&editor);
        QObject::connect(store(), &CaptureStore::statusChanged, [this] { statuses.append(store()->status()); });
    }

    ~Program()
    {
        // A grab or pick still held lets go, so the capture thread ends.
        grabber.fails = true;
        grabber.gate.release(8);
        tool.abandoned = true;
        tool.gate.release(8);
        QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
        while ((grabber.busy > 0 || tool.busy > 0) && !deadline.hasExpired())
            QThread::msleep(5);
    }

    CaptureStore *store() const { return services->captureStore(); }

    // Signs up, and lets the start-up probe find the screen: from now on a
    // capture request is a real capture.
    bool signInWithScreenAccess()
    {
        VelmoraxBackend *backend = services->backend();
        backend->setAuthEmail(QStringLiteral("ada@example.com"));
        backend->setAuthPassword(QStringLiteral("correct horse"));
        bool done = false;
        backend->signUp([&] { done = true; });
        QDeadlineTimer deadline(60000);
        while (!done && !deadline.hasExpired())
            QTest::qWait(5);
        if (!backend->isSignedIn())
            return false;
        access.preflightAnswer = true;
        scheduler.runNextTurn();
        if (access.pendingProbes() != 1)
            return false;
        access.completeProbe(1);
        return services->screenRecording()->isReady();
    }

    QTemporaryDir dir;
    testsupport::TempSettings settings;
    SettingsStore settingsStore{settings.settings()};
    StaticBundleInfo info;
    StaticEnvironment environment;
    testsupport::FakeKeychain keychain;
    QNetworkAccessManager network;
    AppUpdateInstaller installer;
    FakeScreenCaptureAccess access;
    FakePermissionGuide guide;
    RecordingProcessLauncher launcher;
    RecordingAppTerminator terminator;
    // The coordinator's and the store's clock; the panels animate in real time.
    ManualScheduler scheduler;
    QtScheduler panelScheduler;
    QtScreenInfo screens;
    KeyMonitor keys{qApp};
    NotificationHub hub;
    LevelRegistry levels;
    QtAppActivation activation;
    WindowPresenter presenter{&activation, &hub};
    QWidget editor;
    ShellPanelFactory panels{&screens, &panelScheduler, &levels};
    FloatingPinWindowFactory pins{screens};
    FakeTextRecognizer recognizer;
    HeldGrabber grabber;
    PickingTool tool;
    std::unique_ptr<ShellOverlayFactory> overlays;
    std::unique_ptr<VelmoraxServices> services;
    std::unique_ptr<SettingsWindowOpener> settingsOpener;
    std::unique_ptr<ShellActions> actions;
    QStringList statuses;
};

QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::ToolTip)
            shown.append(window);
    }
    return shown;
}

QWidget *shownWindowTitled(const QString &title)
{
    for (QWidget *window : shownWindows()) {
        if (window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

QString titleOf(Ask ask)
{
    switch (ask) {
    case Ask::history:
    case Ask::historyTwice:
        return QStringLiteral("Velmorax Capture History");
    case Ask::launcher:
        return QStringLiteral("Velmorax Capture Launcher");
    case Ask::editor:
        return QStringLiteral("Velmorax");
    case Ask::settings:
        return SettingsWindow::windowTitleText;
    case Ask::pin:
        return FloatingPinWindow::windowTitleText;
    case Ask::latePreview:
        return QStringLiteral("Velmorax Quick Capture");
    case Ask::timerBadge:
    case Ask::runningBadge:
        return QStringLiteral("Velmorax Timer");
    }
    return {};
}

} // namespace

class CaptureOpeningsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelsAskedForOpenAfterThePicture_data();
    void panelsAskedForOpenAfterThePicture();

private:
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Waits until `window` is mapped and the server shows something of it
    // where it stands (it is drawn, not only asked for).
    bool drawnOnScreen(QWidget *window);
    // Waits until every window of ours that is hidden is unmapped on the
    // server, as a capture's own hiding leaves them before the grab.
    bool hiddenOnServer();
    // The places in `picture` that differ from the desktop's colour, within
    // `frame` (root coordinates), but for the pointer's own drawing.
    int foreignPixels(const QImage &picture, const QRect &frame) const;

    QTemporaryDir m_dir;
    std::unique_ptr<AccountDatabase> m_database;
    std::unique_ptr<AccountServer> m_server;
    quint16 m_port = 0;
    std::unique_ptr<X11Desktop> m_desktop;
    QPoint m_pointer;
};

void CaptureOpeningsTest::init()
{
    VELMORAX_REQUIRE_X11();
    QString error;
    m_database = std::make_unique<AccountDatabase>();
    QVERIFY(m_database->open(m_dir.filePath(QStringLiteral("accounts-%1.sqlite").arg(QTest::currentDataTag())),
                             &error));
    AccountServer::Options options;
    options.publishableKey = "test-key";
    options.passwordIterations = 1000;
    m_server = std::make_unique<AccountServer>(*m_database, options);
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_port != 0);

    m_desktop = std::make_unique<X11Desktop>();
    QVERIFY(m_desktop->connected());
    xcb_connection_t *c = m_desktop->connection();
    const quint32 colour[] = {desktopColour};
    xcb_change_window_attributes(c, m_desktop->root(), XCB_CW_BACK_PIXEL, colour);
    xcb_clear_area(c, 0, m_desktop->root(), 0, 0, 0, 0);
    // The pointer rests at the left edge, where no panel opens.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_pointer = QPoint(screen.left() + 4, screen.center().y());
    xcb_warp_pointer(c, XCB_NONE, m_desktop->root(), 0, 0, 0, 0, qint16(m_pointer.x()), qint16(m_pointer.y()));
    xcb_flush(c);
    QTRY_COMPARE(QCursor::pos(), m_pointer);
}

void CaptureOpeningsTest::cleanup()
{
    // Panels that outlive the program's parts (they delete themselves once
    // closed) leave the next row's screen.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    m_desktop.reset();
    m_server.reset();
    m_database.reset();
}

bool CaptureOpeningsTest::drawnOnScreen(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window, VELMORAX_TEST_WAIT_MS))
        return false;
    QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
    while (!deadline.hasExpired()) {
        const QRect frame = window->frameGeometry().intersected(QGuiApplication::primaryScreen()->geometry());
        if (foreignPixels(m_desktop->rootPixels(frame), QRect(QPoint(0, 0), frame.size())) > 0)
            return true;
        QTest::qWait(10);
    }
    return false;
}

bool CaptureOpeningsTest::hiddenOnServer()
{
    QList<xcb_window_t> hidden;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() && window->testAttribute(Qt::WA_WState_Created) && window->internalWinId())
            hidden.append(xcb_window_t(window->internalWinId()));
    }
    QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
    while (!deadline.hasExpired()) {
        const bool allUnmapped = std::none_of(hidden.cbegin(), hidden.cend(), [this](xcb_window_t window) {
            return m_desktop->isViewable(window);
        });
        if (allUnmapped)
            return true;
        QTest::qWait(10);
    }
    return false;
}

int CaptureOpeningsTest::foreignPixels(const QImage &picture, const QRect &frame) const
{
    const QRect inside = frame.intersected(picture.rect());
    // The pointer's image, drawn into a full-screen grab at its hot spot.
    const QRect pointer(m_pointer - QPoint(32, 32), QSize(64, 64));
    const QRgb desktop = qRgb(int(desktopColour >> 16) & 0xFF, int(desktopColour >> 8) & 0xFF,
                              int(desktopColour) & 0xFF);
    int foreign = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (!pointer.contains(x, y) && (picture.pixel(x, y) & 0xFFFFFF) != (desktop & 0xFFFFFF))
                ++foreign;
        }
    }
    return foreign;
}

void CaptureOpeningsTest::panelsAskedForOpenAfterThePicture_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("moment");
    QTest::addColumn<int>("ask");
    // The grab fails, or the user abandons the pick: no picture, and what
    // was asked for opens all the same.
    QTest::addColumn<bool>("noPicture");
    const int full = int(CaptureMode::fullscreen);
    const int area = int(CaptureMode::area);
    const int timer = int(CaptureMode::timer);
    QTest::newRow("history, in the pause before a full-screen grab")
        << full << int(Moment::pause) << int(Ask::history) << false;
    QTest::newRow("history, during a full-screen grab") << full << int(Moment::grab) << int(Ask::history) << false;
    QTest::newRow("history asked for twice, during a full-screen grab")
        << full << int(Moment::grab) << int(Ask::historyTwice) << false;
    QTest::newRow("history, while an area is picked") << area << int(Moment::pick) << int(Ask::history) << false;
    QTest::newRow("history, while a timed capture counts down")
        << timer << int(Moment::countdown) << int(Ask::history) << false;
    QTest::newRow("launcher, during a full-screen grab") << full << int(Moment::grab) << int(Ask::launcher) << false;
    QTest::newRow("editor from the tray, during a full-screen grab")
        << full << int(Moment::grab) << int(Ask::editor) << false;
    QTest::newRow("Settings from the tray, during a full-screen grab")
        << full << int(Moment::grab) << int(Ask::settings) << false;
    QTest::newRow("pin, during a full-screen grab") << full << int(Moment::grab) << int(Ask::pin) << false;
    QTest::newRow("an earlier capture's preview, its reading ending during a full-screen grab")
        << full << int(Moment::grab) << int(Ask::latePreview) << false;
    QTest::newRow("timed capture's badge, asked for during a full-screen grab")
        << full << int(Moment::grab) << int(Ask::timerBadge) << false;
    QTest::newRow("badge of a countdown under way, at a full-screen grab")
        << full << int(Moment::grab) << int(Ask::runningBadge) << false;
    QTest::newRow("history, during a full-screen grab that fails")
        << full << int(Moment::grab) << int(Ask::history) << true;
    QTest::newRow("history, while an area is picked and the pick is abandoned")
        << area << int(Moment::pick) << int(Ask::history) << true;
}

void CaptureOpeningsTest::panelsAskedForOpenAfterThePicture()
{
    QFETCH(int, mode);
    QFETCH(int, moment);
    QFETCH(int, ask);
    QFETCH(bool, noPicture);
    const auto captureMode = CaptureMode(mode);
    const auto when = Moment(moment);
    const auto asked = Ask(ask);

    QVERIFY(shownWindows().isEmpty());
    Program p(url());
    QVERIFY(p.signInWithScreenAccess());
    p.grabber.fails = noPicture;
    p.tool.abandoned = noPicture;
    CaptureStore *store = p.store();

    // What the row needs before the capture: a capture to pin, one whose
    // text is still being read, a countdown already under way.
    QUrl earlier;
    if (asked == Ask::pin || asked == Ask::latePreview) {
        if (asked == Ask::latePreview)
            p.settings.settings()->setValue(VelmoraxPrivacySettings::autoRedactSensitiveTextKey, true);
        p.services->simulateLocalCapture();
        earlier = store->currentURL();
        QTRY_VERIFY((p.scheduler.runNextTurn(), store->currentImage().isNull() == false));
        if (asked == Ask::latePreview)
            QTRY_COMPARE((p.scheduler.runNextTurn(), p.recognizer.pending()), 1);
    }
    if (asked == Ask::runningBadge) {
        p.services->capture(CaptureMode::timer);
        p.scheduler.runNextTurn();
        QWidget *badge = shownWindowTitled(titleOf(asked));
        QVERIFY(badge);
        QVERIFY(drawnOnScreen(badge));
    }

    // The capture's hot key, then on to the row's moment.
    p.services->capture(captureMode);
    switch (when) {
    case Moment::pause:
        QCOMPARE(p.grabber.entered.available(), 0);
        break;
    case Moment::grab:
        p.scheduler.advance(120);
        QTRY_COMPARE(p.grabber.entered.available(), 1);
        break;
    case Moment::pick:
        p.scheduler.advance(120);
        QTRY_COMPARE(p.tool.entered.available(), 1);
        break;
    case Moment::countdown:
        p.scheduler.runNextTurn();
        QVERIFY(store->isCapturing());
        break;
    }

    // The row's request, as the hot key, the tray or the store makes it.
    const QList<QWidget *> before = shownWindows();
    switch (asked) {
    case Ask::history:
        p.services->showCaptureHistory();
        break;
    case Ask::historyTwice:
        p.services->showCaptureHistory();
        p.services->showCaptureHistory();
        break;
    case Ask::launcher:
        p.services->showCaptureLauncher();
        break;
    case Ask::editor:
        p.actions->run(ShellCommand::openEditor);
        break;
    case Ask::settings:
        p.actions->run(ShellCommand::openSettings);
        break;
    case Ask::pin:
        store->pinCurrentImage(p.services->editorState(), {});
        break;
    case Ask::latePreview:
        p.recognizer.finish();
        QTRY_VERIFY(store->placeholderText(earlier).isEmpty());
        break;
    case Ask::timerBadge:
        p.services->capture(CaptureMode::timer);
        break;
    case Ask::runningBadge:
        break;
    }
    // Whatever opened now is on the screen before the picture is taken.
    for (QWidget *window : shownWindows()) {
        if (!before.contains(window))
            QVERIFY2(drawnOnScreen(window), qPrintable(window->windowTitle()));
    }

    // The picture is taken; the capture's own hiding is over by then.
    switch (when) {
    case Moment::pause:
        p.scheduler.advance(120);
        QTRY_COMPARE(p.grabber.entered.available(), 1);
        break;
    case Moment::countdown:
        // Five ticks, the badge closing, the pause.
        p.scheduler.advance(6000);
        QTRY_COMPARE(p.grabber.entered.available(), 1);
        break;
    case Moment::grab:
    case Moment::pick:
        break;
    }
    QVERIFY(hiddenOnServer());
    // A full-screen grab that fails falls back on the screenshot program,
    // on the same screen, without a pick.
    if (when != Moment::pick)
        p.grabber.gate.release();
    p.tool.gate.release();
    const QString ended = noPicture ? QStringLiteral("Capture failed: ")
                                    : QStringLiteral("Captured ") + rawValue(captureMode).toLower();
    QTRY_VERIFY(std::any_of(p.statuses.cbegin(), p.statuses.cend(),
                            [&ended](const QString &status) { return status.startsWith(ended); }));

    // Then what was asked for opens.
    const QString title = titleOf(asked);
    QTRY_VERIFY((p.scheduler.runNextTurn(), shownWindowTitled(title) != nullptr));
    for (QWidget *window : shownWindows())
        QVERIFY2(QTest::qWaitForWindowExposed(window), qPrintable(window->windowTitle()));
    if (noPicture)
        return;

    // Nothing of ours is in the picture: where each of our windows stands
    // now, the picture shows the desktop.
    QImage picture;
    {
        HeldGrabber &g = p.grabber;
        PickingTool &t = p.tool;
        QMutexLocker grabbed(&g.mutex);
        QMutexLocker picked(&t.mutex);
        picture = when == Moment::pick ? t.picture : g.picture;
    }
    QVERIFY(!picture.isNull());
    for (QWidget *window : shownWindows()) {
        const int foreign = foreignPixels(picture, window->frameGeometry());
        QVERIFY2(foreign == 0, qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5: %6 pixels of it in the picture")
                                              .arg(window->windowTitle())
                                              .arg(window->frameGeometry().x())
                                              .arg(window->frameGeometry().y())
                                              .arg(window->frameGeometry().width())
                                              .arg(window->frameGeometry().height())
                                              .arg(foreign)));
    }
}

QTEST_MAIN(CaptureOpeningsTest)
#include "tst_captureopenings_x11.moc"
