// The application-wide key monitor with synthesised key events: what a
// handler is told, the order of several monitors, modifier presses, and a
// consumed key kept from the focused field and from QAction shortcuts.
#include "support/TestSupport.h"

#include "platform/KeyMonitor.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A window with a focused line edit and a window-wide QAction shortcut (one
// the line edit does not take for itself, as it does Control+E).
struct Window
{
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QAction *action = new QAction(&window);
    int triggered = 0;

    // The default shortcut is Control+Shift+O. Showing the window, activating it and focusing edit
    // lets QTest::keyClick on edit go through normal delivery, including shortcut matching on the
    // window.
    explicit Window(const QKeySequence &shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        action->setShortcut(shortcut);
        window.addAction(action);
        // The lambda captures this. The connection goes away when action is deleted along with
        // window.
        QObject::connect(action, &QAction::triggered, [this] { ++triggered; });
        window.show();
        window.activateWindow();
        edit->setFocus();
    }
};

} // namespace

// Each slot builds its own Window and a KeyMonitor constructed with qApp, installs handlers that
// record what they see, then drives keys with QTest or QCoreApplication::sendEvent. A handler that
// returns true stops the key; one that returns false passes it on.
class TestKeyMonitor : public QObject
{
    Q_OBJECT

private slots:
    void handlerReadsTheKey_data();
    void handlerReadsTheKey();
    void newestMonitorSeesAKeyFirst();
    void handlersMayRemoveMonitorsWhileRunning();
    void modifierPressesNeverReachHandlers();
    void consumedKeyReachesNeitherFieldNorShortcut();
    void passedKeyReachesFieldAndShortcutOnce();
    void keyIgnoredByTheFieldReachesHandlersOnce();
};

void TestKeyMonitor::handlerReadsTheKey_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("keyCode"); // -1: none
    QTest::addColumn<QString>("characters");

    // A default-constructed flags value means no modifiers. Rows with a modifier wrap it in
    // Qt::KeyboardModifiers so every row matches the column's type, which QFETCH checks.
    const Qt::KeyboardModifiers none;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << 53 << QString(QChar(0x1B));
    QTest::newRow("return") << int(Qt::Key_Return) << none << 36 << QString(QChar(0x0D));
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 76
                                  << QString(QChar(0x03));
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << 51 << QString(QChar(0x7F));
    QTest::newRow("forward delete") << int(Qt::Key_Delete) << none << 117 << QString(QChar(0xF728));
    QTest::newRow("left with command") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::MetaModifier) << 123
                                       << QString(QChar(0xF702));
    QTest::newRow("digit 1") << int(Qt::Key_1) << none << 18 << QStringLiteral("1");
    QTest::newRow("keypad 1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 83
                              << QStringLiteral("1");
    // This row expects the same code as the "digit 1" row (18) but a shifted Qt key and character.
    // The code follows the key pressed, not the character it types.
    QTest::newRow("shift 1 types !") << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 18
                                     << QStringLiteral("!");
    // Both letter-a rows expect code 0. Their characters differ: lowercase with Control, uppercase
    // with Shift.
    QTest::newRow("control a") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0
                               << QStringLiteral("a");
    QTest::newRow("shift a") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0
                             << QStringLiteral("A");
    QTest::newRow("v is 9") << int(Qt::Key_V) << none << 9 << QStringLiteral("v");
    QTest::newRow("space") << int(Qt::Key_Space) << none << 49 << QStringLiteral(" ");
    QTest::newRow("F1") << int(Qt::Key_F1) << none << 122 << QString(QChar(0xF704));
    // A row with -1 requires keyCode to be empty and the characters to be an empty string.
    QTest::newRow("a key without a code") << int(Qt::Key_VolumeUp) << none << -1 << QString();
}

// Types one key into the focused edit and checks, field by field, the single KeyDown the handler
// received.
void TestKeyMonitor::handlerReadsTheKey()
{
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, keyCode);
    QFETCH(QString, characters);

    Window w;
    KeyMonitor monitor(qApp);
    QList<KeyDown> seen;
    bool hadEvent = false;
    // hadEvent is worked out inside the handler, where key.event is the event being delivered, and
    // requires that event's key() to equal qtKey. Returning true stops every key, so nothing is
    // typed into edit.
    monitor.install([&](const KeyDown &key) {
        seen.append(key);
        hadEvent = key.event != nullptr && key.event->key() == key.qtKey;
        return true;
    });
    QTest::keyClick(w.edit, Qt::Key(qtKey), modifiers);
    // Exactly one call: neither the release of the click nor any second delivery of the same press
    // may reach the handler.
    QCOMPARE(seen.size(), 1);
    QVERIFY(hadEvent);
    const KeyDown &key = seen.first();
    // The optional is dereferenced only when the row gives a code, because dereferencing an empty
    // std::optional is undefined.
    QCOMPARE(key.keyCode.has_value(), keyCode >= 0);
    if (keyCode >= 0)
        QCOMPARE(*key.keyCode, quint32(keyCode));
    QCOMPARE(key.qtKey, qtKey);
    QCOMPARE(key.modifiers, modifiers);
    QCOMPARE(key.charactersIgnoringModifiers, characters);
}

// Handlers run newest first, and the first one to return true ends the walk. Return (36) stops at
// launcher. Escape (53) passes launcher and stops at history. X passes all three, so it reaches
// the field.
void TestKeyMonitor::newestMonitorSeesAKeyFirst()
{
    Window w;
    KeyMonitor monitor(qApp);
    QStringList calls;
    // The recorder (oldest), the history, the launcher (newest).
    const auto recorder = monitor.install([&](const KeyDown &) { calls << "recorder"; return false; });
    const auto history = monitor.install([&](const KeyDown &k) {
        calls << "history";
        return k.keyCode == 53u;
    });
    const auto launcher = monitor.install([&](const KeyDown &k) {
        calls << "launcher";
        return k.keyCode == 36u;
    });
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(calls, QStringList({"launcher"}));
    calls.clear();
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(calls, QStringList({"launcher", "history"}));
    calls.clear();
    QTest::keyClick(w.edit, Qt::Key_X);
    QCOMPARE(calls, QStringList({"launcher", "history", "recorder"}));
    // A key that every handler passes still reaches the focused field.
    QCOMPARE(w.edit->text(), QStringLiteral("x"));

    // Removing the launcher lets Return through to the history and recorder.
    monitor.remove(launcher);
    calls.clear();
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(calls, QStringList({"history", "recorder"}));
    // Installed again, a monitor is the newest.
    monitor.remove(recorder);
    // The recorder is installed again after being removed, so its new handler runs first. Y passes
    // it and history, and the removed recorder is not called.
    monitor.install([&](const KeyDown &) { calls << "recorder again"; return false; });
    calls.clear();
    QTest::keyClick(w.edit, Qt::Key_Y);
    QCOMPARE(calls, QStringList({"recorder again", "history"}));
    // isInstalled follows the tokens: history was never removed, and launcher was.
    QVERIFY(monitor.isInstalled(history));
    QVERIFY(!monitor.isInstalled(launcher));
}

// A handler removes monitors while a key is being dispatched.
void TestKeyMonitor::handlersMayRemoveMonitorsWhileRunning()
{
    Window w;
    KeyMonitor monitor(qApp);
    QStringList calls;
    // The lambda captures both tokens by reference, so it reads the values stored after both
    // install calls have returned.
    KeyMonitor::Token older = 0;
    KeyMonitor::Token newer = 0;
    older = monitor.install([&](const KeyDown &) { calls << "older"; return false; });
    // Escape closes the overlay, which removes its own monitor and an older one.
    newer = monitor.install([&](const KeyDown &) {
        calls << "newer";
        monitor.remove(newer);
        monitor.remove(older);
        return false;
    });
    QTest::keyClick(w.edit, Qt::Key_Escape);
    // older came later in the walk but was removed during this dispatch, so it is skipped for the
    // same key.
    QCOMPARE(calls, QStringList({"newer"}));
    QCOMPARE(monitor.handlerCount(), 0);
    // With no handlers left, a second Escape records nothing.
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(calls, QStringList({"newer"}));
}

// The handler stops every key it sees, so anything it records proves the key got that far.
void TestKeyMonitor::modifierPressesNeverReachHandlers()
{
    Window w;
    KeyMonitor monitor(qApp);
    QList<int> keys;
    monitor.install([&](const KeyDown &k) {
        keys.append(k.qtKey);
        return true; // a recorder consumes everything it sees
    });
    // keyClick with modifiers first presses Control and Shift on their own.
    QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // sendEvent delivers each bare modifier or lock-key press straight to edit, with no release.
    for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_CapsLock,
                    Qt::Key_NumLock, Qt::Key_AltGr, Qt::Key_Super_L}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w.edit, &press);
    }
    // Only Key_A is recorded: the modifiers pressed by keyClick and these eight presses never
    // reach the handler.
    QCOMPARE(keys, QList<int>{Qt::Key_A});
}

// Control+Shift+O matches the window's shortcut and Q would type a letter. The stopping handler
// sees both keys, yet the action never triggers and the field stays empty.
void TestKeyMonitor::consumedKeyReachesNeitherFieldNorShortcut()
{
    Window w;
    KeyMonitor monitor(qApp);
    int calls = 0;
    monitor.install([&](const KeyDown &) { ++calls; return true; });
    QTest::keyClick(w.edit, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(w.edit, Qt::Key_Q);
    QCOMPARE(calls, 2);
    QCOMPARE(w.triggered, 0);
    QCOMPARE(w.edit->text(), QString());
}

// The first click, made before any monitor exists, shows that the shortcut fires in this setup.
// The counts that follow therefore measure only the monitor's effect.
void TestKeyMonitor::passedKeyReachesFieldAndShortcutOnce()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTest::keyClick(w.edit, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.triggered, 1);
    KeyMonitor monitor(qApp);
    int calls = 0;
    monitor.install([&](const KeyDown &) { ++calls; return false; });
    // A passing handler lets the shortcut fire once more and is itself called only once for the
    // key.
    QTest::keyClick(w.edit, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.triggered, 2);
    QCOMPARE(calls, 1);
    QTest::keyClick(w.edit, Qt::Key_Q);
    QCOMPARE(w.edit->text(), QStringLiteral("q"));
    QCOMPARE(calls, 2);
    // Released monitors see nothing, and their keys reach the field again.
    KeyMonitor::Token consuming = monitor.install([&](const KeyDown &) { ++calls; return true; });
    monitor.remove(consuming);
    QTest::keyClick(w.edit, Qt::Key_R);
    QCOMPARE(w.edit->text(), QStringLiteral("qr"));
    QCOMPARE(calls, 3);
}

void TestKeyMonitor::keyIgnoredByTheFieldReachesHandlersOnce()
{
    // F5 is ignored by the line edit and travels up to its parents; Return is
    // delivered as a press after a ShortcutOverride: still one call each.
    Window w;
    KeyMonitor monitor(qApp);
    QList<int> keys;
    monitor.install([&](const KeyDown &k) { keys.append(k.qtKey); return false; });
    QTest::keyClick(w.edit, Qt::Key_F5);
    QTest::keyClick(w.edit, Qt::Key_Return);
    // The same key pressed twice is two presses.
    QTest::keyClick(w.edit, Qt::Key_F5);
    // The same QKeyEvent object sent twice must give two calls, so handlers are not deduplicated
    // by event address.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(w.edit, &press);
    QCoreApplication::sendEvent(w.edit, &press);
    QCOMPARE(keys, (QList<int>{Qt::Key_F5, Qt::Key_Return, Qt::Key_F5, Qt::Key_F6, Qt::Key_F6}));
}

// QTEST_MAIN creates the application object that qApp refers to and runs each private slot in
// turn.
QTEST_MAIN(TestKeyMonitor)
#include "tst_keymonitor.moc"
