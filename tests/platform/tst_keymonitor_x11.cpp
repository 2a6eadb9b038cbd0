// The key monitor on a real X server with keys typed by xdotool: X key codes
// that differ from the virtual codes, several monitors, modifier presses, and
// consumed keys kept from the focused field and from QAction shortcuts.
#include "support/TestSupport.h"

#include "platform/KeyMonitor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Runs xdotool and waits for it to finish, failing the test on a non-zero exit code. QCOMPARE
// returns only from this helper, so the caller goes on after a failure.
void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// Real typed keys go to the focused window, so each test waits for this window to become active
// before typing.
struct Window
{
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QAction *action = new QAction(&window);
    int triggered = 0;

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        window.addAction(action);
        QObject::connect(action, &QAction::triggered, [this] { ++triggered; });
        // A fixed on-screen geometry gives the window a place of its own on the display.
        window.setGeometry(100, 100, 300, 80);
        window.show();
        window.activateWindow();
        edit->setFocus();
    }
};

} // namespace

class TestKeyMonitorX11 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void realKeysCarryTheirVirtualCodes_data();
    void realKeysCarryTheirVirtualCodes();
    void severalMonitorsAndModifierPresses();
    void consumedKeyReachesNeitherFieldNorShortcut();
};

void TestKeyMonitorX11::init()
{
    VELMORAX_REQUIRE_X11();
}

// Each row gives an xdotool key name and the keyCode, characters and Shift state the monitor
// should report.
void TestKeyMonitorX11::realKeysCarryTheirVirtualCodes_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<bool>("shift");

    // X 9 is Escape, virtual 9 is "v"; X 55 is "v".
    QTest::newRow("escape") << "Escape" << 53u << QString(QChar(0x1B)) << false;
    QTest::newRow("v") << "v" << 9u << "v" << false;
    QTest::newRow("backspace") << "BackSpace" << 51u << QString(QChar(0x7F)) << false;
    QTest::newRow("forward delete") << "Delete" << 117u << QString(QChar(0xF728)) << false;
    QTest::newRow("left") << "Left" << 123u << QString(QChar(0xF702)) << false;
    QTest::newRow("down") << "Down" << 125u << QString(QChar(0xF701)) << false;
    QTest::newRow("keypad enter") << "KP_Enter" << 76u << QString(QChar(0x03)) << false;
    // As in the synthesised test, Control plus a letter expects code 0.
    QTest::newRow("control a") << "ctrl+a" << 0u << "a" << false;
    QTest::newRow("shift 1") << "shift+1" << 18u << "!" << true;
}

void TestKeyMonitorX11::realKeysCarryTheirVirtualCodes()
{
    QFETCH(QString, keys);
    QFETCH(quint32, keyCode);
    QFETCH(QString, characters);
    QFETCH(bool, shift);

    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    KeyMonitor monitor(qApp);
    QList<KeyDown> seen;
    monitor.install([&](const KeyDown &key) {
        seen.append(key);
        return true;
    });
    // xdotool types into whichever window has the focus. That is why the window must already be
    // active.
    xdotool({"key", keys});
    // QTRY_COMPARE runs the event loop until the key arrives. The extra 100 ms wait then checks
    // that no second call arrives for the release or the modifiers.
    QTRY_COMPARE(seen.size(), 1);
    QTest::qWait(100);
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first().keyCode.has_value());
    QCOMPARE(*seen.first().keyCode, keyCode);
    QCOMPARE(seen.first().charactersIgnoringModifiers, characters);
    QCOMPARE(seen.first().modifiers.testFlag(Qt::ShiftModifier), shift);
}

void TestKeyMonitorX11::severalMonitorsAndModifierPresses()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    KeyMonitor monitor(qApp);
    QStringList calls;
    // The older recorder stops every key. The newer history handler stops only code 53, so for
    // that key the recorder is never reached.
    monitor.install([&](const KeyDown &k) {
        calls << QStringLiteral("recorder %1").arg(k.qtKey, 0, 16);
        return true;
    });
    monitor.install([&](const KeyDown &k) {
        calls << QStringLiteral("history %1").arg(k.qtKey, 0, 16);
        return k.keyCode == 53u;
    });
    xdotool({"key", "Escape"});
    // Keys are logged as hexadecimal qtKey values. Escape stops at history, so the recorder logs
    // nothing.
    QTRY_COMPARE(calls, QStringList({"history 1000000"}));
    // Control and Shift go down on their own before the 4: only the 4 arrives.
    xdotool({"key", "ctrl+shift+4"});
    // After three entries the test waits again to make sure the modifiers typed along with 4 add
    // no entries of their own.
    QTRY_COMPARE(calls.size(), 3);
    QTest::qWait(100);
    QCOMPARE(calls, QStringList({"history 1000000", "history 24", "recorder 24"}));
}

void TestKeyMonitorX11::consumedKeyReachesNeitherFieldNorShortcut()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    KeyMonitor monitor(qApp);
    int calls = 0;
    // The shortcut and x are stopped, and only s reaches the field, so the action stays
    // untriggered.
    const auto token = monitor.install([&](const KeyDown &k) {
        ++calls;
        return k.keyCode != 1u; // everything but "s"
    });
    xdotool({"key", "ctrl+shift+o", "x", "s"});
    QTRY_COMPARE(calls, 3);
    QTRY_COMPARE(w.edit->text(), QStringLiteral("s"));
    QCOMPARE(w.triggered, 0);
    // Without the monitor, the shortcut and the field get their keys.
    monitor.remove(token);
    // Once the monitor is removed, the same keys fire the shortcut and type x, and calls stays at
    // 3.
    xdotool({"key", "ctrl+shift+o", "x"});
    QTRY_COMPARE(w.triggered, 1);
    QTRY_COMPARE(w.edit->text(), QStringLiteral("sx"));
    QCOMPARE(calls, 3);
}

QTEST_MAIN(TestKeyMonitorX11)
#include "tst_keymonitor_x11.moc"
