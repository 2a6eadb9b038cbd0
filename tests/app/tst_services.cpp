// The coordinator with fake platform parts, a stepped scheduler and the real
// account client talking to the account server in-process on 127.0.0.1.
#include "AccountDatabase.h"
#include "AccountServer.h"

#include "account/VelmoraxBackend.h"
#include "app/EditorWindow.h"
#include "app/ShellActions.h"
#include "app/VelmoraxServices.h"
#include "app/WindowPresenter.h"
#include "capture/CaptureStore.h"
#include "model/EditorState.h"
#include "overlays/FloatingPinWindow.h"
#include "platform/AppActivation.h"
#include "platform/BundleInfo.h"
#include "platform/EditorPresenter.h"
#include "platform/Environment.h"
#include "platform/NotificationHub.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "shortcuts/ShortcutSettings.h"
#include "support/FakeCaptureOverlays.h"
#include "support/FakeCapturePanels.h"
#include "support/FakeHotKeyRegistrar.h"
#include "support/FakeKeychain.h"
#include "support/FakePasteboard.h"
#include "support/FakePermissionGuide.h"
#include "support/FakeScreenCaptureAccess.h"
#include "support/RecordingAppTerminator.h"
#include "support/RecordingProcessLauncher.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeSettingsOpener.h"
#include "support/FakeScreenshotTool.h"
#include "support/ManualScheduler.h"
#include "support/ReleaseServer.h"
#include "support/TestSupport.h"
#include "update/AppUpdateChecker.h"
#include "update/AppUpdateInstaller.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

struct CountingPresenter : EditorPresenter
{
    void showEditor() override { ++shown; }
    int shown = 0;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(5);
    return condition();
}

// Everything the coordinator is built on, faked where the platform would act.
struct Harness
{
    explicit Harness(const QString &accountUrl)
    {
        database.open(dir.filePath("accounts.sqlite"), nullptr);
        environment.setValue("VELMORAX_SUPABASE_URL", accountUrl);
        environment.setValue("VELMORAX_SUPABASE_PUBLISHABLE_KEY", "test-key");
        // The update check goes to a closed loopback port and fails quietly.
        info.setValue("VelmoraxUpdateManifestURL", "http://127.0.0.1:1/manifest.json");
        screens.screenList = {FakeScreenInfo::screen({0, 0, 1440, 900}, 25)};
    }

    VelmoraxServices &make()
    {
        VelmoraxServices::Dependencies d;
        d.settings = settings.settings();
        d.info = &info;
        d.environment = &environment;
        d.keychain = &keychain;
        d.network = &network;
        d.installer = &installer;
        d.hotKeys = &hotKeys;
        d.screenAccess = &access;
        d.permissionGuide = &guide;
        d.launcher = &launcher;
        d.terminator = &terminator;
        d.executablePath = QStringLiteral("/opt/Velmorax/velmorax");
        d.scheduler = &scheduler;
        d.editorPresenter = &presenter;
        d.overlays = &overlays;
        d.capture.screenshotTool = &tool;
        d.capture.screenInfo = &screens;
        d.capture.panels = &panels;
        d.capture.pasteboard = pasteboard;
        d.capture.cacheRoot = dir.path();
        d.capture.hideWindows = [] {};
        d.capture.pinWindows = pinWindows;
        services = std::make_unique<VelmoraxServices>(d);
        return *services;
    }

    bool signUp(const QString &email)
    {
        VelmoraxBackend *backend = services->backend();
        backend->setAuthEmail(email);
        backend->setAuthPassword("correct horse");
        bool done = false;
        backend->signUp([&] { done = true; });
        return waitFor([&] { return done; }) && backend->isSignedIn();
    }

    QTemporaryDir dir;
    AccountDatabase database;
    testsupport::TempSettings settings;
    StaticBundleInfo info;
    StaticEnvironment environment;
    testsupport::FakeKeychain keychain;
    QNetworkAccessManager network;
    AppUpdateInstaller installer;
    // The coordinator's hot-key manager takes the registrar over.
    FakeHotKeyRegistrar &hotKeys = *new FakeHotKeyRegistrar;
    FakeScreenCaptureAccess access;
    FakePermissionGuide guide;
    RecordingProcessLauncher launcher;
    RecordingAppTerminator terminator;
    ManualScheduler scheduler;
    CountingPresenter presenter;
    FakeCaptureOverlays overlays;
    FakeScreenshotTool tool;
    FakeScreenInfo screens;
    FakeCapturePanels panels;
    // Null: no clipboard history.
    FakePasteboard *pasteboard = nullptr;
    // Null: pins open no window.
    PinWindowFactory *pinWindows = nullptr;
    std::unique_ptr<VelmoraxServices> services;
};

const QString simulatedArea = QStringLiteral("Simulated area capture for local testing.");
const QString waitingForArea = QStringLiteral("Waiting for area capture...");

} // namespace

class ServicesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QString error;
        m_database = std::make_unique<AccountDatabase>();
        QVERIFY(m_database->open(m_dir.filePath(QStringLiteral("a%1.sqlite").arg(++m_serial)), &error));
        AccountServer::Options options;
        options.publishableKey = "test-key";
        options.passwordIterations = 1000;
        m_server = std::make_unique<AccountServer>(*m_database, options);
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void cleanup()
    {
        m_server.reset();
        m_database.reset();
    }

    void routing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("preflight");
        QTest::addColumn<int>("startUpProbe"); // displays the start-up probe finds; -1: still running
        QTest::addColumn<QString>("status");
        QTest::newRow("signed out") << false << true << 1 << simulatedArea;
        QTest::newRow("signed in, no probe answered yet") << true << true << -1 << simulatedArea;
        QTest::newRow("signed in, the start-up probe found a screen") << true << true << 1 << waitingForArea;
        QTest::newRow("signed in, the start-up probe found none") << true << true << 0 << simulatedArea;
        // Only a probe changes readiness: the capture's own refresh keeps it.
        QTest::newRow("signed in, preflight says no since the probe") << true << false << 1 << waitingForArea;
    }

    void routing()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, preflight);
        QFETCH(int, startUpProbe);
        QFETCH(QString, status);
        Harness h(url());
        VelmoraxServices &services = h.make();
        if (signedIn)
            QVERIFY(h.signUp("ada@example.com"));
        h.access.preflightAnswer = true;
        h.scheduler.runNextTurn(); // the wiring's first turn starts one probe
        QCOMPARE(h.access.pendingProbes(), 1);
        if (startUpProbe >= 0)
            h.access.completeProbe(startUpProbe);
        h.access.preflightAnswer = preflight;
        services.capture(CaptureMode::area);
        QCOMPARE(services.captureStore()->status(), status);
    }

    // The clipboard is first read on the turn after construction (past the
    // first window), and what it held then is the history's first entry;
    // a later copy arrives as it is made.
    void clipboardHistoryStartsOnTheFirstTurn()
    {
        Harness h(url());
        FakePasteboard pasteboard;
        pasteboard.offerText(QStringLiteral("copied before the start"));
        h.pasteboard = &pasteboard;
        VelmoraxServices &services = h.make();
        QCOMPARE(pasteboard.follows, 0);
        QVERIFY(services.captureStore()->clipboardHistory().isEmpty());

        h.scheduler.runNextTurn();
        QCOMPARE(services.captureStore()->clipboardHistory().size(), 1);
        QCOMPARE(services.captureStore()->clipboardHistory().first().payload.text,
                 QStringLiteral("copied before the start"));

        pasteboard.offerText(QStringLiteral("copied later"));
        QCOMPARE(services.captureStore()->clipboardHistory().size(), 2);
        QCOMPARE(services.captureStore()->clipboardHistory().first().payload.text, QStringLiteral("copied later"));
    }

    // What a killed run left in the capture folder goes once the start-up
    // work runs (after the first window), not while the program is built;
    // captures stay.
    void leftoversOfAKilledRunGoAfterTheFirstTurn()
    {
        Harness h(url());
        const QString folder = h.dir.filePath("Velmorax");
        QVERIFY(QDir().mkpath(folder));
        const QString placeholder = folder + "/Velmorax-Area-2025-03-07-09-05-02.png";
        const QString capture = folder + "/Velmorax-Area-2025-03-07-09-05-01.png";
        QVERIFY(QFile(placeholder).open(QIODevice::WriteOnly));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(capture, "png"));
        h.make();
        QVERIFY(QFileInfo::exists(placeholder));
        h.scheduler.runNextTurn();
        QTRY_VERIFY(!QFileInfo::exists(placeholder));
        QVERIFY(QFileInfo::exists(capture));
    }

    void registersTwiceAtLaunchWithoutDuplicateGrabs()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        QVERIFY(h.hotKeys.grabs.isEmpty()); // nothing during construction
        services.applicationDidFinishLaunching();
        h.scheduler.runNextTurn();
        QCOMPARE(h.hotKeys.grabs.size(), 7);
        QCOMPARE(h.hotKeys.grabLog.size(), 14);

        // A changed shortcut registers all seven again, the new one in force.
        CaptureShortcut edited = CaptureShortcut::defaultArea();
        edited.key = QStringLiteral("8");
        edited.keyCode = 28;
        services.shortcutSettings()->setShortcut(edited, ScreenshotShortcutTarget::area);
        QCOMPARE(h.hotKeys.grabs.size(), 7);
        QCOMPARE(h.hotKeys.grabs.first().second.virtualKeyCode, 28u);
    }

    void aBurstOfShortcutChangesUploadsOnce()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        QVERIFY(h.signUp("ada@example.com"));
        h.scheduler.runNextTurn();
        const int before = h.scheduler.pendingCount();
        for (const QString key : {"7", "8", "9"}) {
            CaptureShortcut s = CaptureShortcut::defaultTimer();
            s.key = key;
            s.keyCode = std::nullopt;
            services.shortcutSettings()->setShortcut(s, ScreenshotShortcutTarget::timer);
        }
        QCOMPARE(h.scheduler.pendingDelays().count(650), 1);
        QCOMPARE(h.scheduler.pendingCount(), before + 1);
        h.scheduler.advance(649);
        QCOMPARE(h.scheduler.pendingDelays().count(650), 1);
        h.scheduler.advance(1);
        QCOMPARE(h.scheduler.pendingDelays().count(650), 0);
        // The upload reaches the account: a second program signing in gets the set.
        QVERIFY(waitFor([&] { return !services.backend()->isBusy(); }));
        Harness other(url());
        VelmoraxServices &again = other.make();
        again.backend()->setAuthEmail("ada@example.com");
        again.backend()->setAuthPassword("correct horse");
        again.backend()->signIn();
        QVERIFY(waitFor([&] { return again.shortcutSettings()->shortcut(ScreenshotShortcutTarget::timer).key == "9"; }));
    }

    void aNewAccountUploadsTheLocalShortcutsOnce()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        CaptureShortcut s = CaptureShortcut::defaultApp();
        s.key = QStringLiteral("k");
        s.keyCode = 40;
        services.shortcutSettings()->setShortcut(s, ScreenshotShortcutTarget::app);
        QVERIFY(h.signUp("new@example.com"));
        // The session loads the account: no preferences there, so the local set goes up.
        Harness other(url());
        VelmoraxServices &again = other.make();
        QVERIFY(waitFor([&] { return !services.backend()->isBusy(); }));
        QTest::qWait(50);
        again.backend()->setAuthEmail("new@example.com");
        again.backend()->setAuthPassword("correct horse");
        again.backend()->signIn();
        QVERIFY(waitFor([&] { return again.shortcutSettings()->shortcut(ScreenshotShortcutTarget::app).key == "k"; }));
        // The account's set replaced the second program's and was registered.
        QVERIFY(waitFor([&] {
            for (const auto &grab : std::as_const(other.hotKeys.grabs)) {
                if (grab.second.virtualKeyCode == 40u)
                    return true;
            }
            return false;
        }));
    }

    void signInAppliesTheDefaultPreset()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        QVERIFY(h.signUp("ada@example.com"));
        // The new account's first load finds no preferences and uploads the
        // local shortcuts, with no default preset: wait for it, or on a busy
        // machine it may land after the default preset set below.
        const auto ada = m_database->userByEmail("ada@example.com");
        QVERIFY(ada);
        QVERIFY(waitFor([&] { return m_database->rowCount(AccountDatabase::preferencesTable(), ada->id).value_or(0) > 0; }));
        VelmoraxBackend *backend = services.backend();
        EditorPresetSettings look = services.editorState()->presetSettings();
        look.padding = 77;
        bool done = false;
        backend->savePreset("Look & Feel", look, [&] { done = true; });
        QVERIFY(waitFor([&] { return done; }));
        done = false;
        backend->setDefaultPreset(backend->presets().first(), services.shortcutSettings()->snapshot(),
                                  [&] { done = true; });
        QVERIFY(waitFor([&] { return done; }));

        Harness other(url());
        VelmoraxServices &again = other.make();
        // Every status the store shows: a later one (hot keys registered
        // again, say) may follow this one before the test looks.
        QStringList statuses;
        connect(again.captureStore(), &CaptureStore::statusChanged, this,
                [&] { statuses.append(again.captureStore()->status()); });
        again.backend()->setAuthEmail("ada@example.com");
        again.backend()->setAuthPassword("correct horse");
        again.backend()->signIn();
        QVERIFY2(waitFor([&] { return statuses.contains("Loaded default preset Look & Feel."); }),
                 qPrintable(statuses.join(" | ") + " / account: " + again.backend()->status()));
        QCOMPARE(again.editorState()->presetSettings().padding, 77.0);

        // A capture whose target has no preset of its own takes the default.
        again.editorState()->applyPresetSettings(again.editorState()->presetSettings());
        again.editorState()->setPadding(5);
        again.captureStore()->applyPresetBeforeCapture(CaptureMode::window);
        QCOMPARE(again.editorState()->padding(), 77.0);
    }

    void launcherRefusalsAndToggle()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        services.showCaptureLauncher(); // signed out: the sign-in request shows the editor
        QCOMPARE(h.presenter.shown, 1);
        QVERIFY(h.overlays.launchers.isEmpty());

        QVERIFY(h.signUp("ada@example.com"));
        h.access.preflightAnswer = true;
        services.showCaptureLauncher(); // no probe answered yet
        QCOMPARE(services.captureStore()->status(), VelmoraxServices::permissionRefusal);
        QCOMPARE(h.presenter.shown, 2);
        QVERIFY(h.overlays.launchers.isEmpty());

        h.access.completeProbe(1);
        services.showCaptureLauncher();
        QCOMPARE(h.overlays.launchers.size(), 1);
        QCOMPARE(h.overlays.launchers.first()->shows, 1);
        QVERIFY(services.isLauncherOpen());
        services.showCaptureLauncher(); // a toggle
        QVERIFY(!services.isLauncherOpen());

        // A chosen mode takes the whole capture road.
        services.showCaptureLauncher();
        while (h.access.pendingProbes())
            h.access.completeProbe(1);
        QPointer<FakeLauncherOverlay> launcher = h.overlays.launchers.last();
        launcher->choose(CaptureMode::area);
        QVERIFY(!services.isLauncherOpen());
        QCOMPARE(services.captureStore()->status(), waitingForArea);
    }

    void captureWaitsForTheClosingHistory()
    {
        Harness h(url());
        h.overlays.holdHistoryClose = true;
        VelmoraxServices &services = h.make();
        services.showCaptureHistory();
        QCOMPARE(h.overlays.histories.size(), 1);
        QPointer<FakeHistoryOverlay> history = h.overlays.histories.first();
        services.captureStore()->setStatus("before");
        services.capture(CaptureMode::area);
        QCOMPARE(services.captureStore()->status(), QStringLiteral("before"));
        history->finishClose();
        QCOMPARE(services.captureStore()->status(), simulatedArea);
        QVERIFY(!services.isCaptureHistoryOpen());
    }

    // What is asked to open while the history closes for a capture waits for
    // that capture's picture, also when a second request replaced the first
    // one's completion; a second ask for a waiting launcher adds nothing.
    void openingsAskedForWhileTheHistoryClosesWaitForThePicture()
    {
        Harness h(url());
        h.overlays.holdHistoryClose = true;
        h.tool.holdUntilReleased = true;
        h.tool.image = QImage(64, 48, QImage::Format_RGB32);
        h.tool.image.fill(Qt::darkCyan);
        // A pick still held at a failure ends, so the capture thread does.
        const auto letGo = qScopeGuard([&] { h.tool.release(); });
        VelmoraxServices &services = h.make();
        QVERIFY(h.signUp("ada@example.com"));
        h.access.preflightAnswer = true;
        h.scheduler.runNextTurn();
        h.access.completeProbe(1);
        services.showCaptureHistory();
        QPointer<FakeHistoryOverlay> history = h.overlays.histories.first();

        services.capture(CaptureMode::area);
        services.showCaptureLauncher();
        services.capture(CaptureMode::area); // replaces the first completion
        services.showCaptureLauncher();
        QVERIFY(h.overlays.launchers.isEmpty());
        history->finishClose();
        QCOMPARE(services.captureStore()->status(), waitingForArea);
        h.scheduler.advance(120);
        QTRY_COMPARE(h.tool.callCount(), 1);
        h.scheduler.runAll(100);
        QVERIFY(h.overlays.launchers.isEmpty());

        h.tool.release();
        QTRY_COMPARE(services.captureStore()->status(), QStringLiteral("Captured area."));
        h.scheduler.runNextTurn();
        QCOMPARE(h.overlays.launchers.size(), 1);
        QCOMPARE(h.overlays.launchers.first()->shows, 1);
        QVERIFY(services.isLauncherOpen());
        QCOMPARE(h.tool.callCount(), 1);
    }

    // A history asked for while the picture is taken opens once the capture
    // is in it, as one asked for just after.
    void aHistoryAskedForDuringTheGrabOpensWithTheCaptureListed()
    {
        Harness h(url());
        h.tool.holdUntilReleased = true;
        h.tool.image = QImage(64, 48, QImage::Format_RGB32);
        h.tool.image.fill(Qt::darkCyan);
        const auto letGo = qScopeGuard([&] { h.tool.release(); });
        VelmoraxServices &services = h.make();
        QVERIFY(h.signUp("ada@example.com"));
        h.access.preflightAnswer = true;
        h.scheduler.runNextTurn();
        h.access.completeProbe(1);
        int listedWhileOpen = -1;
        connect(services.captureStore(), &CaptureStore::historyChanged, this,
                [&] { listedWhileOpen = int(h.overlays.histories.size()); });

        services.capture(CaptureMode::area);
        h.scheduler.advance(120);
        QTRY_COMPARE(h.tool.callCount(), 1);
        services.showCaptureHistory();
        QVERIFY(h.overlays.histories.isEmpty());
        h.tool.release();
        QTRY_COMPARE(services.captureStore()->status(), QStringLiteral("Captured area."));
        h.scheduler.runNextTurn();
        QCOMPARE(h.overlays.histories.size(), 1);
        QCOMPARE(listedWhileOpen, 0);
        QCOMPARE(services.captureStore()->history().size(), 1);
    }

    // A launcher open when a capture is asked for another way (a hot key,
    // the tray) closes: it stays out of that capture's picture.
    void aCaptureRequestClosesTheOpenLauncher()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        QVERIFY(h.signUp("ada@example.com"));
        h.access.preflightAnswer = true;
        h.scheduler.runNextTurn();
        h.access.completeProbe(1);
        services.showCaptureLauncher();
        QVERIFY(services.isLauncherOpen());
        services.capture(CaptureMode::fullscreen);
        QVERIFY(!services.isLauncherOpen());
        QCOMPARE(h.overlays.launchers.first()->closes, 1);
        QCOMPARE(services.captureStore()->status(), QStringLiteral("Waiting for full screen capture..."));
    }

    // The shelf and the top-centre history hang in one place: from the
    // moment the history is asked for until it has closed, the shelf stays shut.
    void shelfStaysShutWhileTheHistoryHangs()
    {
        Harness h(url());
        h.screens.screenList = {FakeScreenInfo::screen({0, 0, 1440, 900}, 25, 32)};
        h.overlays.holdHistoryClose = true;
        VelmoraxServices &services = h.make();
        CaptureStore *store = services.captureStore();
        QVERIFY(store->quickShelfHeldBack);
        QVERIFY(!store->quickShelfHeldBack());
        services.simulateLocalCapture();
        QCOMPARE(h.panels.shelves.size(), 1);
        QPointer<FakeQuickShelf> shelf = h.panels.shelves.first();
        shelf->holdDismiss = true;
        services.showCaptureHistory();
        // Asked for: it opens once the shelf has closed.
        QVERIFY(h.overlays.histories.isEmpty());
        QVERIFY(store->quickShelfHeldBack());
        shelf->finishDismiss();
        QCOMPARE(h.overlays.histories.size(), 1);
        QVERIFY(store->quickShelfHeldBack());
        QPointer<FakeHistoryOverlay> history = h.overlays.histories.first();
        history->dismiss(true, nullptr);
        QVERIFY(store->quickShelfHeldBack());
        history->finishClose();
        QVERIFY(!store->quickShelfHeldBack());
    }

    void historyReopenedWhileTheOldOneClosesIsKept()
    {
        Harness h(url());
        h.overlays.holdHistoryClose = true;
        VelmoraxServices &services = h.make();
        services.showCaptureHistory();
        QPointer<FakeHistoryOverlay> first = h.overlays.histories.first();
        services.showCaptureHistory(); // toggled shut: animates out
        QVERIFY(!services.isCaptureHistoryOpen());
        QVERIFY(first && !first->finished);
        services.showCaptureHistory(); // opened again within the animation
        QCOMPARE(h.overlays.histories.size(), 2);
        first->finishClose(); // the old one's close report must not drop the new one
        QVERIFY(services.isCaptureHistoryOpen());
        QTRY_VERIFY(!first); // it deleted itself
    }

    void failuresReachTheUserWithoutATray()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        emit services.captureStore()->captureFailureNeedsAttention(QStringLiteral("Capture failed: x"));
        QCOMPARE(h.presenter.shown, 1);
    }

    // As wired: restoring an earlier capture keeps the editor's annotations;
    // a new capture starts without them once it becomes current.
    void onlyANewCaptureClearsTheEditorsAnnotations()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        CaptureStore *store = services.captureStore();
        EditorState *editor = services.editorState();
        store->simulateCapture();
        h.scheduler.advance(500);
        store->simulateCapture();
        h.scheduler.advance(500);
        QCOMPARE(store->history().size(), 2);
        editor->commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.3, 0.3), std::nullopt, {});

        const CaptureItem older = store->history().last();
        store->restore(older);
        QCOMPARE(store->currentURL(), older.url);
        QCOMPARE(editor->annotations().size(), 1);

        store->simulateCapture();
        QCOMPARE(editor->annotations().size(), 1);
        h.scheduler.advance(500);
        QVERIFY(store->currentURL() != older.url);
        QVERIFY(editor->annotations().isEmpty());
    }

    // The launch asks for the manifest and starts the monitor, whose first
    // pass asks at once, and the window becoming active asks too: while the
    // first answer is on its way they all wait for it, and an answer from
    // moments ago stands (on loopback the window's activation is often
    // answered before the launch's turn comes).
    void launchAsksForTheManifestOnce_data()
    {
        QTest::addColumn<bool>("activeFirst");
        QTest::newRow("launch's check first") << false;
        QTest::newRow("window active first, answered before the launch's turn") << true;
    }

    void launchAsksForTheManifestOnce()
    {
        QFETCH(bool, activeFirst);
        testsupport::ReleaseServer releases;
        QVERIFY(releases.start());
        const QString manifest = QStringLiteral("/latest.json");
        const QByteArray json = R"({"version":"1.0.0","build":1,"minimum_system_version":"1.0",)"
                                R"("released_at":"2025-01-01T00:00:00Z","download_url":"https://127.0.0.1:1/p.tar.gz",)"
                                R"("release_notes":[]})";
        releases.setResponse(manifest, {200, json, "application/json", {}, 150});
        Harness h(url());
        h.info.setValue("VelmoraxUpdateManifestURL", releases.url(manifest).toString());
        h.info.setValue("CFBundleShortVersionString", "1.0.0");
        h.info.setValue("CFBundleVersion", "1");
        VelmoraxServices &services = h.make();
        AppUpdateChecker *checker = services.updateChecker();
        if (activeFirst) {
            services.applicationDidBecomeActive();
            QVERIFY(waitFor([&] { return !checker->isChecking(); }));
            h.scheduler.runNextTurn();
            QVERIFY(checker->isMonitoring());
            QVERIFY(!checker->isChecking());
        } else {
            h.scheduler.runNextTurn();
            services.applicationDidBecomeActive();
            QVERIFY(checker->isChecking());
            QVERIFY(waitFor([&] { return !checker->isChecking(); }));
        }
        QCOMPARE(checker->status(), QStringLiteral("Velmorax is up to date."));
        QTest::qWait(100);
        QCOMPARE(releases.requestCount(manifest), 1);

        // Most often the window becomes active just after the launch's
        // answer came: that answer stands.
        services.applicationDidBecomeActive();
        QVERIFY(!checker->isChecking());
        QTest::qWait(100);
        QCOMPARE(releases.requestCount(manifest), 1);

        // A later activation is a check of its own.
        checker->setFreshAnswerAge(std::chrono::milliseconds(300));
        QTest::qWait(350);
        services.applicationDidBecomeActive();
        QVERIFY(checker->isChecking());
        QVERIFY(waitFor([&] { return !checker->isChecking(); }));
        QCOMPARE(releases.requestCount(manifest), 2);

        // The Updates pane and the user's own request always ask.
        checker->setFreshAnswerAge(std::chrono::seconds(5));
        checker->refresh();
        QVERIFY(waitFor([&] { return !checker->isChecking(); }));
        QCOMPARE(releases.requestCount(manifest), 3);
    }

    // The tray's "Update now" run from a folder that is not an install (as
    // from a build folder): the reason reaches the editor's status line and
    // the editor comes forward, where the update is offered again.
    void trayUpdateNowOutsideAnInstallSaysWhyInTheEditor()
    {
        testsupport::ReleaseServer releases;
        QVERIFY(releases.start());
        const QString manifest = QStringLiteral("/latest.json");
        releases.setJson(manifest, R"({"version":"2.0","build":9,"minimum_system_version":"1.0",)"
                                   R"("released_at":"2025-01-01T00:00:00Z","download_url":"http://127.0.0.1:1/p.tar.gz",)"
                                   R"("sha256":"00","release_notes":[]})");
        Harness h(url());
        h.info.setValue("VelmoraxUpdateManifestURL", releases.url(manifest).toString());
        h.info.setValue("CFBundleShortVersionString", "1.0.0");
        h.info.setValue("CFBundleVersion", "1");
        VelmoraxServices &services = h.make();
        AppUpdateChecker *checker = services.updateChecker();
        bool checked = false;
        checker->refresh([&] { checked = true; });
        QVERIFY(waitFor([&] { return checked; }));
        QVERIFY(checker->isUpdateAvailable());
        QCOMPARE(h.presenter.shown, 0);

        services.updateNow();
        QVERIFY(waitFor([&] {
            return services.captureStore()->status().endsWith(
                QStringLiteral(" because it is not a Velmorax install folder."));
        }));
        QCOMPARE(h.presenter.shown, 1);
        QVERIFY(!checker->isInstallingUpdate());
        QVERIFY(checker->isUpdateAvailable());
    }

    // Settings' key, Ctrl+, shown beside "Settings…" in the editor's
    // "Velmorax" menu, opens Settings from anywhere in the editor.
    void editorTakesTheSettingsKey()
    {
        Harness h(url());
        VelmoraxServices &services = h.make();
        QtAppActivation activation;
        NotificationHub hub;
        WindowPresenter presenter(&activation, &hub);
        FakeSettingsOpener opener;
        ShellActions actions(&services, &presenter, &opener, {});
        EditorWindow editor(&services, &actions, &presenter, [] { return true; });
        QAction *item = nullptr;
        for (QAction *action : editor.appMenu()->actions()) {
            if (action->text() == QStringLiteral("Settings\u2026"))
                item = action;
        }
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTest::keyClick(&editor, Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(opener.opened, 1);
        // The menu is built again as it opens: the key stays one.
        emit editor.appMenu()->aboutToShow();
        QTest::keyClick(&editor, Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(opener.opened, 2);
    }

    // The capture history and the launcher stand above every window:
    // Settings, asked for while one is open (Ctrl+, there, "Sign In" from
    // the tray), opens once it has closed, not under it.
    void settingsOpensOnceTheCapturePanelsHaveClosed_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("open");
        QTest::newRow("Settings over the history") << int(ShellCommand::openSettings) << "history";
        QTest::newRow("Sign In over the history") << int(ShellCommand::signIn) << "history";
        QTest::newRow("Settings over the launcher") << int(ShellCommand::openSettings) << "launcher";
        QTest::newRow("Settings, nothing open") << int(ShellCommand::openSettings) << "";
    }

    void settingsOpensOnceTheCapturePanelsHaveClosed()
    {
        QFETCH(int, command);
        QFETCH(QString, open);
        Harness h(url());
        h.overlays.holdHistoryClose = true;
        VelmoraxServices &services = h.make();
        QtAppActivation activation;
        NotificationHub hub;
        WindowPresenter presenter(&activation, &hub);
        FakeSettingsOpener opener;
        ShellActions actions(&services, &presenter, &opener, {});
        if (open == QLatin1String("launcher")) {
            QVERIFY(h.signUp("ada@example.com"));
            h.access.preflightAnswer = true;
            services.showCaptureLauncher(); // refused until a probe has answered
            h.access.completeProbe(1);
            services.showCaptureLauncher();
            QVERIFY(services.isLauncherOpen());
            QPointer<FakeLauncherOverlay> launcher = h.overlays.launchers.last();
            actions.run(ShellCommand(command));
            QVERIFY(!services.isLauncherOpen());
            QVERIFY(!launcher || launcher->closes == 1);
            QCOMPARE(opener.opened, 1);
            return;
        }
        const bool historyOpen = open == QLatin1String("history");
        if (historyOpen)
            services.showCaptureHistory();
        actions.run(ShellCommand(command));
        if (!historyOpen) {
            QCOMPARE(opener.opened, 1);
            return;
        }
        QCOMPARE(opener.opened, 0);
        QPointer<FakeHistoryOverlay> history = h.overlays.histories.first();
        QCOMPARE(history->dismissals, 1);
        history->finishClose();
        QCOMPARE(opener.opened, 1);
        QVERIFY(!services.isCaptureHistoryOpen());
    }

    // Closing the editor with a tray (its close button, the window
    // manager's close) leaves the pins on screen; "Hide to Menu Bar" may
    // take them along, and "Open Velmorax" brings them back. A pin is never
    // left hidden where the user can neither see nor close it.
    void pinsStayWithTheUser_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("shownWhileHidden");
        QTest::newRow("the close button") << "close button" << true;
        QTest::newRow("the window manager's close") << "window manager" << true;
        QTest::newRow("Hide to Menu Bar") << "hide to menu bar" << false;
    }

    void pinsStayWithTheUser()
    {
        QFETCH(QString, road);
        QFETCH(bool, shownWhileHidden);
        Harness h(url());
        FloatingPinWindowFactory pinWindows(h.screens);
        h.pinWindows = &pinWindows;
        VelmoraxServices &services = h.make();
        QtAppActivation activation;
        NotificationHub hub;
        WindowPresenter presenter(&activation, &hub);
        ShellActions actions(&services, &presenter, nullptr, {});
        EditorWindow editor(&services, &actions, &presenter, [] { return true; });
        presenter.addWindow(&editor);
        actions.run(ShellCommand::openEditor);
        QVERIFY(editor.isVisible());

        services.simulateLocalCapture();
        CaptureStore *store = services.captureStore();
        QVERIFY(waitFor([&] {
            h.scheduler.runNextTurn();
            return !store->currentImage().isNull();
        }));
        store->pinCurrentImage(services.editorState());
        store->pinCurrentImage(services.editorState());
        QVERIFY2(waitFor([&] {
            h.scheduler.runNextTurn();
            return store->pinnedImages().size() == 2;
        }), qPrintable(store->status()));
        QList<QWidget *> pins;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->windowTitle() == FloatingPinWindow::windowTitleText && window->isVisible())
                pins << window;
        }
        QCOMPARE(pins.size(), 2);

        if (road == QLatin1String("close button"))
            editor.close();
        else if (road == QLatin1String("window manager"))
            editor.windowHandle()->close(); // as the window system's close request arrives
        else
            actions.run(ShellCommand::hideToMenuBar);
        QVERIFY(!editor.isVisible());
        for (QWidget *pin : std::as_const(pins))
            QCOMPARE(pin->isVisible(), shownWhileHidden);

        actions.run(ShellCommand::openEditor);
        QVERIFY(editor.isVisible());
        for (QWidget *pin : std::as_const(pins))
            QVERIFY(pin->isVisible());
        // And the user can close them there.
        for (QWidget *pin : std::as_const(pins))
            pin->close();
        QVERIFY(store->pinnedImages().isEmpty());
    }

private:
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QTemporaryDir m_dir;
    int m_serial = 0;
    std::unique_ptr<AccountDatabase> m_database;
    std::unique_ptr<AccountServer> m_server;
    quint16 m_port = 0;
};

QTEST_MAIN(ServicesTest)
#include "tst_services.moc"
