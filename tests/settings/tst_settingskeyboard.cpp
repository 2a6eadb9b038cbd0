// The settings window from the keyboard alone: signed out it opens with the
// e-mail field taking what is typed; Tab reaches every control of a pane in
// order (the shortcut record buttons and Reset too) and Space works the one
// reached; the control with the keyboard wears the focus ring; Escape and
// Ctrl+W close the window, except while a shortcut is being recorded, when
// the recorder has every key first.
#include "BackendFixture.h"
#include "PermissionStoreFixture.h"

#include "canvas/ChromeLook.h"
#include "platform/KeyMonitor.h"
#include "platform/SettingsStore.h"
#include "settings/AccountSettingsPane.h"
#include "settings/PrivacySettingsPane.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsSwitch.h"
#include "settings/SettingsWindow.h"
#include "settings/ShortcutRow.h"
#include "settings/ShortcutSettingsView.h"
#include "settings/UpdateSettingsPane.h"
#include "settings/VelmoraxSettingsView.h"
#include "shortcuts/ShortcutSettings.h"
#include "support/TestSupport.h"
#include "update/AppUpdateChecker.h"
#include "update/AppUpdateInstaller.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace accounttest;
using T = ScreenshotShortcutTarget;

namespace {

enum Pane { account = 0, privacy = 1, shortcutsTab = 2, updates = 4 };

// The settings window on the program's real objects, signed out, its update
// check and account at closed loopback ports.
struct SettingsFixture
{
    SettingsFixture() : account(QStringLiteral("http://127.0.0.1:1"))
    {
        info.setValue(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0"));
        info.setValue(QStringLiteral("CFBundleVersion"), QStringLiteral("1"));
        info.setValue(QStringLiteral("VelmoraxUpdateManifestURL"), QStringLiteral("http://127.0.0.1:1/manifest.json"));
        updates = std::make_unique<AppUpdateChecker>(info, &network, &installer);
        window = std::make_unique<SettingsWindow>(SettingsServices{
            &shortcuts, &account.make(), updates.get(), permission.store.get(), &settings, &keys, nullptr});
    }

    bool open()
    {
        window->openSettings();
        return QTest::qWaitForWindowActive(window.get());
    }

    VelmoraxSettingsView *view() const { return window->view(); }

    // Shows a pane with the keyboard on the tab bar, as Tab and the arrow
    // keys would leave it.
    void showPaneFromTheTabs(int index)
    {
        view()->tabBar()->setFocus(Qt::TabFocusReason);
        view()->setCurrentIndex(index);
    }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    StaticBundleInfo info;
    QNetworkAccessManager network;
    AppUpdateInstaller installer;
    std::unique_ptr<AppUpdateChecker> updates;
    BackendFixture account;
    testsupport::TempSettings stored;
    SettingsStore settings{stored.settings()};
    ShortcutSettings shortcuts{stored.settings()};
    PermissionStoreFixture permission;
    KeyMonitor keys{QCoreApplication::instance()};
    std::unique_ptr<SettingsWindow> window;
};

// Pixels of the focus ring's blue in a picture of a control.
int ringPixels(const QImage &picture)
{
    const QColor ring = ChromeLook::focusRing();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ring.red()) < 40 && std::abs(c.green() - ring.green()) < 40
                && std::abs(c.blue() - ring.blue()) < 40)
                ++count;
        }
    }
    return count;
}

} // namespace

class SettingsKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    // Signed out, the first thing typed is the address; but the keyboard
    // going through the tabs stays on them.
    void signedOutTheEmailFieldTakesTheFirstKeys()
    {
        SettingsFixture f;
        QVERIFY(f.open());
        AccountSettingsPane *pane = f.view()->accountPane();
        QCOMPARE(QApplication::focusWidget(), pane->emailField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ada@example.com"));
        QCOMPARE(f.account.backend->authEmail(), QStringLiteral("ada@example.com"));

        // Through the tabs and back with the arrow keys: still on the tabs.
        f.showPaneFromTheTabs(privacy);
        f.press(Qt::Key_Left);
        QCOMPARE(f.view()->currentIndex(), int(account));
        QCOMPARE(QApplication::focusWidget(), f.view()->tabBar());

        // Closed there and opened again: the field again.
        f.window->close();
        QVERIFY(f.open());
        QCOMPARE(QApplication::focusWidget(), pane->emailField());
    }

    void tabReachesEveryControlInOrder_data()
    {
        QTest::addColumn<int>("pane");
        QTest::newRow("Account") << int(account);
        QTest::newRow("Privacy") << int(privacy);
        QTest::newRow("Shortcuts") << int(shortcutsTab);
        QTest::newRow("Updates") << int(updates);
    }

    // From the tabs, Tab goes through the pane's controls top to bottom,
    // left to right, and back to the tabs.
    void tabReachesEveryControlInOrder()
    {
        QFETCH(int, pane);
        SettingsFixture f;
        QVERIFY(f.open());
        VelmoraxSettingsView *view = f.view();
        QList<QWidget *> expected;
        switch (pane) {
        case account: {
            AccountSettingsPane *p = view->accountPane();
            expected = {p->emailField(), p->passwordField(), p->signInButton(), p->signUpButton()};
            break;
        }
        case privacy:
            expected = {view->privacyPane()->autoRedactSwitch()};
            break;
        case shortcutsTab:
            // The preset menus wait for a sign-in: only the record buttons, then Reset.
            for (T target : allScreenshotShortcutTargets())
                expected << view->shortcutsPane()->row(target)->recordButton();
            expected << view->shortcutsPane()->resetButton();
            break;
        case updates:
            expected = {view->updatesPane()->checkButton()};
            break;
        }
        expected << view->tabBar();

        f.showPaneFromTheTabs(pane);
        // A disabled control is passed over: the Updates pane's check, run as
        // it appears, ends first.
        for (QWidget *control : std::as_const(expected))
            QTRY_VERIFY(control->isEnabled());
        QList<QWidget *> reached;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            f.press(Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached, expected);
    }

    // Space on a record button reached with Tab starts recording; the next
    // keys are the shortcut.
    void spaceOnARecordButtonReachedWithTabRecords()
    {
        SettingsFixture f;
        QVERIFY(f.open());
        f.showPaneFromTheTabs(shortcutsTab);
        ShortcutSettingsView *pane = f.view()->shortcutsPane();
        for (int i = 0; i < 2; ++i)
            f.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pane->row(T::app)->recordButton());
        f.press(Qt::Key_Space);
        QCOMPARE(pane->recordingTarget(), std::optional<T>(T::app));
        f.press(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!pane->recordingTarget());
        QCOMPARE(pane->row(T::app)->recordButton()->text(), QStringLiteral("⌃⌥K"));
    }

    void focusedControlWearsTheRing_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("control");
        QTest::newRow("Sign in button") << int(account) << "signIn";
        QTest::newRow("e-mail field") << int(account) << "email";
        QTest::newRow("privacy switch") << int(privacy) << "switch";
        QTest::newRow("record button") << int(shortcutsTab) << "record";
        QTest::newRow("Reset") << int(shortcutsTab) << "reset";
    }

    // The control with the keyboard is ringed in the ring's blue, and only it.
    void focusedControlWearsTheRing()
    {
        QFETCH(int, pane);
        QFETCH(QString, control);
        SettingsFixture f;
        QVERIFY(f.open());
        VelmoraxSettingsView *view = f.view();
        const QHash<QString, QWidget *> controls{
            {"signIn", view->accountPane()->signInButton()},
            {"email", view->accountPane()->emailField()},
            {"switch", view->privacyPane()->autoRedactSwitch()},
            {"record", view->shortcutsPane()->row(T::area)->recordButton()},
            {"reset", view->shortcutsPane()->resetButton()},
        };
        QWidget *widget = controls.value(control);
        f.showPaneFromTheTabs(pane);
        QVERIFY(widget->isVisible());

        const int unfocused = ringPixels(widget->grab().toImage());
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
        const QImage picture = widget->grab().toImage();
        if (const QString dir = qEnvironmentVariable("VELMORAX_SHOTS"); !dir.isEmpty())
            picture.save(dir + QStringLiteral("/focus-ring-%1.png").arg(control));
        const int focused = ringPixels(picture);
        QVERIFY2(unfocused == 0, qPrintable(QStringLiteral("%1 ring pixels without the keyboard").arg(unfocused)));
        // At least most of the outline's length.
        const int outline = widget->width() + widget->height();
        QVERIFY2(focused >= outline, qPrintable(QStringLiteral("%1 ring pixels, outline %2").arg(focused).arg(outline)));
    }

    void escapeAndCtrlWClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("areaShortcut");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false << true << "⌃⇧4";
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << false << true << "⌃⇧4";
        // The recorder has every key first: Escape ends the recording only,
        // Ctrl+W is the shortcut recorded.
        QTest::newRow("Escape while recording") << int(Qt::Key_Escape) << 0 << true << false << "⌃⇧4";
        QTest::newRow("Ctrl+W while recording") << int(Qt::Key_W) << int(Qt::ControlModifier) << true << false
                                                << "⌃W";
    }

    void escapeAndCtrlWClose()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, recording);
        QFETCH(bool, closes);
        QFETCH(QString, areaShortcut);
        SettingsFixture f;
        QVERIFY(f.open());
        f.showPaneFromTheTabs(shortcutsTab);
        ShortcutSettingsView *pane = f.view()->shortcutsPane();
        if (recording) {
            f.press(Qt::Key_Tab);
            f.press(Qt::Key_Space);
            QCOMPARE(pane->recordingTarget(), std::optional<T>(T::area));
        }
        f.press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.window->isVisible(), !closes);
        QVERIFY(!pane->recordingTarget());
        QCOMPARE(pane->row(T::area)->recordButton()->text(), areaShortcut);
        if (!closes) {
            // The recording over, the same key closes the window.
            f.press(Qt::Key_Escape);
            QVERIFY(!f.window->isVisible());
        }
    }
};

QTEST_MAIN(SettingsKeyboardTest)
#include "tst_settingskeyboard.moc"
