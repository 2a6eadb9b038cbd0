// System-wide hot keys on a real X server: grabs made, presses typed with
// xdotool, combinations held by another X client, lock keys, key repeat.
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "platform/KeyCodes.h"
#include "platform/X11HotKeyRegistrar.h"
#include "shortcuts/GlobalHotKeyManager.h"
#include "shortcuts/ShortcutSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QWindow>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using T = ScreenshotShortcutTarget;

// X11 key codes of the xkb evdev set, which differ from the stored codes.
constexpr quint8 kX11Key4 = 13;  // stored code 21
constexpr quint8 kX11Key6 = 15;  // stored code 22

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// The X error code of another client grabbing the combination on the root
// window, 0 when it was granted. The grab lasts as long as that client.
int grab(X11Desktop &other, quint8 keycode, quint16 modifiers)
{
    xcb_connection_t *c = other.connection();
    const xcb_void_cookie_t cookie =
        xcb_grab_key_checked(c, 1, other.root(), modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *error = xcb_request_check(c, cookie);
    const int code = error ? error->error_code : 0;
    std::free(error);
    return code;
}

struct Fixture
{
    testsupport::TempSettings temp;
    ShortcutSettings store{temp.settings()};
    GlobalHotKeyManager manager;
    QList<T> pressed;
    QList<QThread *> threads;

    QList<HotKeyRegistrationResult> registerAll()
    {
        return manager.registerShortcuts(store, [this](T target) {
            pressed.append(target);
            threads.append(QThread::currentThread());
        });
    }
};

// A window that keeps what every key press would record.
class RecordingWindow : public QWindow
{
public:
    QList<std::optional<CaptureShortcut>> recorded;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!KeyCodes::isModifierKey(event->key()))
            recorded.append(CaptureShortcut::from(*event));
    }
};

// Keeps the keys pressed in the widget it filters (modifier keys left out).
class KeyRecorder : public QObject
{
public:
    explicit KeyRecorder(QList<int> &keys) : m_keys(keys) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (!KeyCodes::isModifierKey(key))
                m_keys.append(key);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<int> &m_keys;
};

bool allSucceeded(const QList<HotKeyRegistrationResult> &results)
{
    return std::all_of(results.begin(), results.end(), [](const auto &r) { return r.success; });
}

} // namespace

class TestHotKeysX11 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pressRunsTheActionOnceOnTheMainThread();
    void heldKeyRunsTheActionOnce();
    void numLockDoesNotDisableHotKeys();
    void combinationHeldByAnotherClientIsTaken();
    void registrarReportsTheXErrorOfARefusal();
    void duplicateAmongOurOwnIsTaken();
    void changingAShortcutReleasesTheOldGrab();
    void aManagerGoneLeavesNoGrabs();
    void realKeyPressesRecordTheirPosition();
    void hotKeysWorkWhileOurOwnWindowHasFocus();
    void hotKeysWorkWhileOurOwnWindowHoldsTheKeyboard_data();
    void hotKeysWorkWhileOurOwnWindowHoldsTheKeyboard();
};

void TestHotKeysX11::init()
{
    VELMORAX_REQUIRE_X11();
}

void TestHotKeysX11::pressRunsTheActionOnceOnTheMainThread()
{
    // Another program is in front.
    X11Desktop front;
    QVERIFY(front.connected());
    QVERIFY(front.focusOwnWindow() != XCB_NONE);
    Fixture f;
    QVERIFY(allSucceeded(f.registerAll()));
    // "v" is X key 55; X key 9 (its stored code) would be Escape.
    xdotool({"key", "ctrl+shift+v"});
    QTRY_COMPARE(f.pressed, QList<T>{T::captureHistory});
    QCOMPARE(f.threads, QList<QThread *>{QThread::currentThread()});
    xdotool({"key", "ctrl+shift+4"});
    QTRY_COMPARE(f.pressed, (QList<T>{T::captureHistory, T::area}));
    // Other modifiers are another combination.
    xdotool({"key", "ctrl+alt+4"});
    QTest::qWait(300);
    QCOMPARE(f.pressed.size(), 2);
}

void TestHotKeysX11::heldKeyRunsTheActionOnce()
{
    Fixture f;
    QVERIFY(allSucceeded(f.registerAll()));
    xdotool({"keydown", "ctrl+shift+5"});
    QTest::qWait(1500); // past the server's auto-repeat delay
    xdotool({"keyup", "ctrl+shift+5"});
    QTRY_COMPARE(f.pressed, QList<T>{T::window});
    QTest::qWait(200);
    QCOMPARE(f.pressed, QList<T>{T::window});
    // Pressed again, it runs again.
    xdotool({"key", "ctrl+shift+5"});
    QTRY_COMPARE(f.pressed, (QList<T>{T::window, T::window}));
}

void TestHotKeysX11::numLockDoesNotDisableHotKeys()
{
    Fixture f;
    QVERIFY(allSucceeded(f.registerAll()));
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "ctrl+shift+7"});
    xdotool({"key", "Num_Lock"});
    QTRY_COMPARE(f.pressed, QList<T>{T::timer});
    xdotool({"key", "Caps_Lock"});
    xdotool({"key", "ctrl+shift+space"});
    xdotool({"key", "Caps_Lock"});
    QTRY_COMPARE(f.pressed, (QList<T>{T::timer, T::launcher}));
}

void TestHotKeysX11::combinationHeldByAnotherClientIsTaken()
{
    X11Desktop other;
    QVERIFY(other.connected());
    QCOMPARE(grab(other, kX11Key4, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), 0);
    Fixture f;
    const auto results = f.registerAll();
    QCOMPARE(results[0].success, false);
    QCOMPARE(results[0].statusCode, -9878);
    QCOMPARE(f.store.applyRegistrationResults(results),
             QStringLiteral("System-wide shortcut issue: ⌃⇧4 is already used by the desktop or another program. Choose a "
                            "different shortcut for selected area screenshot."));
    for (int i = 1; i < 7; ++i)
        QVERIFY2(results[i].success, qPrintable(results[i].displayMessage()));
    // The targets after it work.
    xdotool({"key", "ctrl+shift+6"});
    QTRY_COMPARE(f.pressed, QList<T>{T::app});
}

// The server's own answer comes back as a value: another client's grab is
// BadAccess; a duplicate among our own grabs has no X error.
void TestHotKeysX11::registrarReportsTheXErrorOfARefusal()
{
    using Result = HotKeyRegistrar::GrabResult;
    using S = HotKeyRegistrar::GrabStatus;
    X11Desktop other;
    QVERIFY(other.connected());
    QCOMPARE(grab(other, kX11Key4, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), 0);
    X11HotKeyRegistrar registrar;
    QVERIFY(registrar.install());
    const Result held = registrar.grab(1, HotKeyCombination{21, false, true, false, true});
    QCOMPARE(held.status, S::alreadyUsed);
    QCOMPARE(held.errorCode, quint8(10));
    QCOMPARE(X11HotKeyRegistrar::errorName(held.errorCode), QStringLiteral("BadAccess"));
    QVERIFY(registrar.grab(2, HotKeyCombination{22, false, true, false, true}) == Result(S::grabbed));
    QVERIFY(registrar.grab(3, HotKeyCombination{22, false, true, false, true}) == Result(S::alreadyUsed, 0));
    // Released, the combination is free for others again.
    registrar.ungrabAll();
    QCOMPARE(grab(other, kX11Key6, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), 0);
}

void TestHotKeysX11::duplicateAmongOurOwnIsTaken()
{
    Fixture f;
    VelmoraxShortcutSnapshot snapshot = f.store.snapshot();
    snapshot.window = CaptureShortcut::defaultApp();
    f.store.applySnapshot(snapshot);
    const auto results = f.registerAll();
    QVERIFY(results[1].success);
    QCOMPARE(results[2].success, false);
    QCOMPARE(results[2].statusCode, -9878);
    xdotool({"key", "ctrl+shift+6"});
    QTRY_COMPARE(f.pressed, QList<T>{T::app});
}

void TestHotKeysX11::changingAShortcutReleasesTheOldGrab()
{
    Fixture f;
    QVERIFY(allSucceeded(f.registerAll()));
    // Re-registered after the change, as the coordinator does.
    f.store.setShortcut(CaptureShortcut{"k", false, false, true, true, 40}, T::app);
    QVERIFY(allSucceeded(f.registerAll()));
    xdotool({"key", "ctrl+shift+6"});
    QTest::qWait(300);
    QCOMPARE(f.pressed, QList<T>());
    xdotool({"key", "ctrl+alt+k"});
    QTRY_COMPARE(f.pressed, QList<T>{T::app});
    // Another program can take the old combination now.
    X11Desktop other;
    QCOMPARE(grab(other, kX11Key6, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), 0);
}

void TestHotKeysX11::aManagerGoneLeavesNoGrabs()
{
    {
        Fixture f;
        QVERIFY(allSucceeded(f.registerAll()));
        X11Desktop other;
        QCOMPARE(grab(other, kX11Key4, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), 10); // BadAccess
    }
    X11Desktop other;
    QCOMPARE(grab(other, kX11Key4, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), 0);
    QCOMPARE(grab(other, kX11Key4, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_2), 0);
}

void TestHotKeysX11::realKeyPressesRecordTheirPosition()
{
    RecordingWindow window;
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    xdotool({"key", "super+shift+v", "ctrl+KP_End", "ctrl+Escape", "alt+F2", "v"});
    QTRY_COMPARE(window.recorded.size(), 5);
    QCOMPARE(window.recorded[0], (CaptureShortcut{"v", true, true, false, false, 9}));
    QCOMPARE(window.recorded[1], (CaptureShortcut{"1", false, false, false, true, 83}));
    QCOMPARE(window.recorded[2], std::nullopt);
    QCOMPARE(window.recorded[3], (CaptureShortcut{QString(QChar(0xF705)), false, false, true, false, 120}));
    QCOMPARE(window.recorded[4], std::nullopt);
}

void TestHotKeysX11::hotKeysWorkWhileOurOwnWindowHasFocus()
{
    // The history overlay and the launcher are our own windows with the
    // keyboard focus; their own hot key must still reach the action (to close
    // them again) instead of arriving as an ordinary key press.
    RecordingWindow window;
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Fixture f;
    QVERIFY(allSucceeded(f.registerAll()));
    xdotool({"key", "ctrl+shift+v"});
    QTRY_COMPARE(f.pressed, QList<T>{T::captureHistory});
    // Pressed again at once, it toggles again: the release was seen too.
    xdotool({"key", "ctrl+shift+v"});
    QTRY_COMPARE(f.pressed, (QList<T>{T::captureHistory, T::captureHistory}));
    QCOMPARE(window.recorded, QList<std::optional<CaptureShortcut>>());
    // Keys that are no hot key still reach the window.
    xdotool({"key", "ctrl+alt+k"});
    QTRY_COMPARE(window.recorded.size(), 1);
}

void TestHotKeysX11::hotKeysWorkWhileOurOwnWindowHoldsTheKeyboard_data()
{
    QTest::addColumn<bool>("menu"); // else a window that grabs the keyboard itself
    QTest::newRow("an open menu") << true;
    QTest::newRow("a window holding the keyboard") << false;
}

void TestHotKeysX11::hotKeysWorkWhileOurOwnWindowHoldsTheKeyboard()
{
    // An open menu holds the keyboard (an active X grab): the passive grabs
    // of the hot keys stay idle and every press comes to the menu. A hot key
    // pressed then must still run its action, once, and never reach the menu.
    QFETCH(bool, menu);
    Fixture f;
    QVERIFY(allSucceeded(f.registerAll()));
    QList<int> keysSeen;
    KeyRecorder recorder(keysSeen);
    QMenu popup;
    popup.addAction(QStringLiteral("First"));
    popup.addAction(QStringLiteral("Second"));
    QWidget holder;
    QWidget *holding = menu ? static_cast<QWidget *>(&popup) : &holder;
    holding->installEventFilter(&recorder);
    if (menu) {
        popup.popup(QPoint(100, 100));
    } else {
        holder.resize(200, 200);
        holder.show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(holding));
    if (!menu)
        holder.grabKeyboard();
    QVERIFY(QWidget::keyboardGrabber() == holding || QApplication::activePopupWidget() == holding);
    // Keys that are no hot key reach it: it does hold the keyboard.
    xdotool({"key", "Down"});
    QTRY_COMPARE(keysSeen, QList<int>{Qt::Key_Down});

    xdotool({"key", "ctrl+shift+3"});
    QTRY_COMPARE(f.pressed, QList<T>{T::fullscreen});
    // Pressed again at once, it runs again: its release was seen too.
    xdotool({"key", "ctrl+shift+3"});
    QTRY_COMPARE(f.pressed, (QList<T>{T::fullscreen, T::fullscreen}));
    QTest::qWait(300);
    QCOMPARE(f.pressed.size(), 2);
    QCOMPARE(keysSeen, QList<int>{Qt::Key_Down});
    QVERIFY(holding->isVisible());
    if (!menu)
        holder.releaseKeyboard();
}

QTEST_MAIN(TestHotKeysX11)
#include "tst_hotkeys_x11.moc"
