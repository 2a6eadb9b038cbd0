// The shortcuts pane's key recorder on a real X server: keys typed with
// xdotool reach the recorder through the program's key monitor, and the
// program's own system-wide shortcuts, which X hands to their grabs, reach
// it through the hot-key diversion instead of starting a capture.
#include "account/VelmoraxBackend.h"
#include "platform/BundleInfo.h"
#include "platform/Environment.h"
#include "platform/KeyMonitor.h"
#include "settings/SettingsButton.h"
#include "settings/ShortcutRow.h"
#include "settings/ShortcutSettingsView.h"
#include "shortcuts/GlobalHotKeyManager.h"
#include "shortcuts/HotKeyDiversion.h"
#include "shortcuts/ShortcutSettings.h"
#include "support/FakeKeychain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QProcess>
#include <QTest>
#include <QToolButton>

using T = ScreenshotShortcutTarget;

namespace {

// Sends real key events to the X server through the xdotool command-line tool; the keys reach
// whichever window has the focus, and any exit status other than 0 fails the running test.
void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// The pane in a window of its own with the keyboard focus, the program's
// hot keys registered, and every action they start kept.
struct Fixture
{
    // Builds the backend on its own settings store (backendDefaults), so the account side never
    // writes into the store that holds the shortcuts, then hands the view the shortcut store,
    // backend, key monitor and diversion.
    Fixture()
    {
        backend = std::make_unique<VelmoraxBackend>(
            VelmoraxBackend::Dependencies{&info, &environment, &keychain, backendDefaults.settings()});
        view = std::make_unique<ShortcutSettingsView>(&shortcuts, backend.get(), &keys, &diversion);
        // The manager and the view must share this one diversion: while the view records, a press
        // that X gives to one of the program's grabs goes to the recorder instead of the action
        // passed to registerHotKeys.
        manager.setDiversion(&diversion);
        // A window shortcut that must not fire while recording.
        windowAction = new QAction(view.get());
        // Ctrl+Shift+9 is the same combination typed in the "combination" row of typedKeys, so a
        // recorder that let that key through would run this action and raise windowActionRuns.
        windowAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+9")));
        windowAction->setShortcutContext(Qt::WindowShortcut);
        view->addAction(windowAction);
        QObject::connect(windowAction, &QAction::triggered, [this] { ++windowActionRuns; });
    }

    // Returns false unless the window is both exposed and active; tests wrap it in QVERIFY because
    // xdotool types into the focused window, and keys typed before that would land elsewhere.
    bool show()
    {
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    // Grabs every stored shortcut; each press that is not diverted appends its target to started,
    // which is how tests prove a capture did or did not begin.
    QList<HotKeyRegistrationResult> registerHotKeys()
    {
        return manager.registerShortcuts(shortcuts, [this](T target) { started.append(target); });
    }

    void clickRecord(T target) { QTest::mouseClick(view->row(target)->recordButton(), Qt::LeftButton); }

    testsupport::TempSettings temp;
    testsupport::TempSettings backendDefaults;
    // Tests expect the area row to show ⌃⇧4 and the app and timer grabs to be ⌃⇧6 and ⌃⇧7 until
    // something else is stored here.
    ShortcutSettings shortcuts{temp.settings()};
    StaticBundleInfo info;
    StaticEnvironment environment;
    testsupport::FakeKeychain keychain;
    std::unique_ptr<VelmoraxBackend> backend;
    KeyMonitor keys{QCoreApplication::instance()};
    HotKeyDiversion diversion;
    GlobalHotKeyManager manager;
    // Declared after keys, diversion and manager, so the view is destroyed before the objects it
    // holds pointers to; members are destroyed in reverse order of declaration.
    std::unique_ptr<ShortcutSettingsView> view;
    QAction *windowAction = nullptr;
    int windowActionRuns = 0;
    QList<T> started;
};

} // namespace

class TestShortcutRecorder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void typedKeys_data();
    void typedKeys();
    void heldCombinationIsRefusedAndStartsNothing();
    void ownCombinationRecordsAgain();
    void recordButtonsMoveRecording();
    void leavingThePaneEndsRecording();
};

// Runs before each test function, so the X11 requirement is checked for every one of them.
void TestShortcutRecorder::init()
{
    VELMORAX_REQUIRE_X11();
}

// Each row gives the xdotool key names typed in order, whether recording is still on afterwards,
// the area shortcut's display text afterwards, and the notice expected both in the settings and in
// the status text. Escape, with or without modifiers, cancels and leaves ⌃⇧4 with no notice; a
// bare "a" keeps recording and shows modifierNotice; the last row types that bare "a" first, then
// "ctrl+a", which stores ⌃A.
void TestShortcutRecorder::typedKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("stillRecording");
    QTest::addColumn<QString>("areaShortcut");
    QTest::addColumn<QString>("notice");

    QTest::newRow("combination") << QStringList{"ctrl+shift+9"} << false << QString("⌃⇧9")
                                 << QString("Selected area screenshot uses ⌃⇧9.");
    QTest::newRow("option and command") << QStringList{"alt+super+k"} << false << QString("⌥⌘K")
                                        << QString("Selected area screenshot uses ⌥⌘K.");
    QTest::newRow("escape cancels") << QStringList{"Escape"} << false << QString("⌃⇧4") << QString();
    QTest::newRow("escape with modifiers cancels") << QStringList{"ctrl+shift+Escape"} << false << QString("⌃⇧4")
                                                   << QString();
    QTest::newRow("no modifier: recording goes on")
        << QStringList{"a"} << true << QString("⌃⇧4") << ShortcutSettingsView::modifierNotice;
    QTest::newRow("then with a modifier") << QStringList{"a", "ctrl+a"} << false << QString("⌃A")
                                          << QString("Selected area screenshot uses ⌃A.");
}

void TestShortcutRecorder::typedKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, stillRecording);
    QFETCH(QString, areaShortcut);
    QFETCH(QString, notice);

    Fixture f;
    QVERIFY(f.show());
    f.clickRecord(T::area);
    QCOMPARE(f.view->recordingTarget(), std::optional<T>(T::area));
    QCOMPARE(f.view->row(T::area)->recordButton()->text(), QString("Press keys"));
    QVERIFY(f.view->isMonitoringKeys());

    // One xdotool run per key name, so in the last row "a" is handled before "ctrl+a" is sent.
    for (const QString &key : keys)
        xdotool({"key", key});
    // For rows where recording goes on, this holds at once; the fixed 100 ms wait that follows
    // gives any late key events time to arrive before the stored shortcut and the notice are
    // checked.
    QTRY_COMPARE(f.view->recordingTarget().has_value(), stillRecording);
    QTest::qWait(100);
    QCOMPARE(f.shortcuts.areaShortcut().displayText(), areaShortcut);
    QCOMPARE(f.shortcuts.notice(), notice);
    QCOMPARE(f.view->isMonitoringKeys(), stillRecording);
    QCOMPARE(f.view->statusText(), notice);
    // Once recording ends, the button leaves "Press keys" and shows the same text as the stored
    // shortcut.
    if (!stillRecording)
        QCOMPARE(f.view->row(T::area)->recordButton()->text(), areaShortcut);
    // Every key went to the recorder and no further.
    QCOMPARE(f.windowActionRuns, 0);
}

// Every grab must succeed first, since the test relies on X delivering ⌃⇧6 to the app grab rather
// than to the window. Recording the area row and pressing the app's combination ends recording
// with a refusal and leaves the area default. No capture starts even after 200 ms, and the
// diversion is off again.
void TestShortcutRecorder::heldCombinationIsRefusedAndStartsNothing()
{
    Fixture f;
    QVERIFY(f.show());
    const QList<HotKeyRegistrationResult> results = f.registerHotKeys();
    QVERIFY(std::all_of(results.begin(), results.end(), [](const auto &r) { return r.success; }));

    f.clickRecord(T::area);
    // ⌃⇧6 belongs to the app screenshot; X hands it to our grab.
    xdotool({"key", "ctrl+shift+6"});
    QTRY_VERIFY(!f.view->recordingTarget());
    QCOMPARE(f.shortcuts.notice(), QString("That shortcut is already used for app screenshot."));
    QCOMPARE(f.shortcuts.areaShortcut(), CaptureShortcut::defaultArea());
    QCOMPARE(f.view->row(T::area)->recordButton()->text(), QString("⌃⇧4"));
    QTest::qWait(200);
    QCOMPARE(f.started, QList<T>());
    QVERIFY(!f.diversion.isDiverting());

    // Recording over, the combination starts its capture again.
    xdotool({"key", "ctrl+shift+6"});
    QTRY_COMPARE(f.started, QList<T>{T::app});
}

// Pressing a row's own combination while recording it is accepted: the notice reports ⌃⇧6, the
// stored shortcut keeps its default, and the diverted press starts no capture.
void TestShortcutRecorder::ownCombinationRecordsAgain()
{
    Fixture f;
    QVERIFY(f.show());
    f.registerHotKeys();
    f.clickRecord(T::app);
    xdotool({"key", "ctrl+shift+6"});
    QTRY_VERIFY(!f.view->recordingTarget());
    QCOMPARE(f.shortcuts.notice(), QString("App screenshot uses ⌃⇧6."));
    QCOMPARE(f.shortcuts.appShortcut(), CaptureShortcut::defaultApp());
    QTest::qWait(200);
    QCOMPARE(f.started, QList<T>());
}

// handlerCount staying at 1 shows that neither a second click on the same button nor a move to
// another row adds a second key-monitor handler. After the recorded press it drops to 0.
void TestShortcutRecorder::recordButtonsMoveRecording()
{
    Fixture f;
    QVERIFY(f.show());
    f.clickRecord(T::area);
    // The recording row's own button changes nothing.
    f.clickRecord(T::area);
    QCOMPARE(f.view->recordingTarget(), std::optional<T>(T::area));
    QCOMPARE(f.keys.handlerCount(), 1);

    // Another row's button moves recording there, storing nothing.
    f.clickRecord(T::window);
    QCOMPARE(f.view->recordingTarget(), std::optional<T>(T::window));
    QCOMPARE(f.keys.handlerCount(), 1);
    QCOMPARE(f.view->row(T::area)->recordButton()->text(), QString("⌃⇧4"));
    QCOMPARE(f.view->row(T::window)->recordButton()->text(), QString("Press keys"));
    // The recording row's button carries this symbol; leavingThePaneEndsRecording checks that the
    // button shows its shortcut again after the pane returns.
    QCOMPARE(f.view->row(T::window)->recordButton()->property("symbolName").toString(),
             QString("record.circle.fill"));
    QVERIFY(f.shortcuts.notice().isEmpty());

    // Reset does not end it.
    QTest::mouseClick(f.view->resetButton(), Qt::LeftButton);
    QCOMPARE(f.shortcuts.notice(), QString("Shortcuts reset."));
    QCOMPARE(f.view->recordingTarget(), std::optional<T>(T::window));
    xdotool({"key", "ctrl+alt+w"});
    QTRY_COMPARE(f.shortcuts.windowShortcut().displayText(), QString("⌃⌥W"));
    QVERIFY(!f.view->recordingTarget());
    QCOMPARE(f.keys.handlerCount(), 0);
}

// Clicking record with the hot keys registered turns the diversion on. Hiding the view ends
// recording, removes the monitor handler and stops the diversion, so ⌃⇧7 afterwards reaches the
// timer grab's action.
void TestShortcutRecorder::leavingThePaneEndsRecording()
{
    Fixture f;
    QVERIFY(f.show());
    f.registerHotKeys();
    f.clickRecord(T::timer);
    QVERIFY(f.diversion.isDiverting());
    f.view->hide();
    QVERIFY(!f.view->recordingTarget());
    QCOMPARE(f.keys.handlerCount(), 0);
    QVERIFY(!f.diversion.isDiverting());
    xdotool({"key", "ctrl+shift+7"});
    QTRY_COMPARE(f.started, QList<T>{T::timer});

    // Back again, the row shows its shortcut, not the recording look.
    QVERIFY(f.show());
    QCOMPARE(f.view->row(T::timer)->recordButton()->text(), QString("⌃⇧7"));
}

QTEST_MAIN(TestShortcutRecorder)
#include "tst_shortcutrecorder.moc"
