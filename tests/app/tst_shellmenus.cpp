/*
 * Tests the shell's menu models, which ShellMenus builds as lists of MenuEntry: the tray menu, the
 * editor's app menu and its File menu. It also checks the QMenu that ShellActions fills from them.
 * Each data-driven slot builds a TrayMenuState through menuState and flattens the entries to
 * tokens with describe. It then compares them with the fixed head plus the row's tail. Key
 * equivalents come from a ShortcutSettings over an INI file in a fresh temporary directory, so
 * every row starts from the default shortcuts except those the row sets.
 */
#include "app/ShellActions.h"
#include "app/ShellCommand.h"

#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/ShortcutSettings.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QAction>
#include <QMenu>
#include <QTest>

#include <algorithm>

using Kind = MenuEntry::Kind;

namespace {

// The tray menu as text, one token per entry: "Label", "(Label)" for a
// disabled item, "'Label'" for an inert text line, "-" for a separator.
QStringList describe(const QList<MenuEntry> &entries)
{
    QStringList out;
    for (const MenuEntry &e : entries) {
        switch (e.kind) {
        case Kind::separator:
            out << QStringLiteral("-");
            break;
        case Kind::text:
            out << QStringLiteral("'%1'").arg(e.label);
            break;
        case Kind::item:
            // A disabled item's label is wrapped in parentheses, so the disabled "Installing
            // update…" entry becomes "(Installing update…)" while an enabled "Sign In" stays bare.
            out << (e.enabled ? e.label : QStringLiteral("(%1)").arg(e.label));
            break;
        }
    }
    return out;
}

// An entry as the user meets it: its kind, label, command and whether it
// can be chosen (key equivalents aside).
bool sameEntry(const MenuEntry &a, const MenuEntry &b)
{
    // The command counts only for items, because separators and text lines carry none. Keys are
    // never compared, so a tray entry without keys matches an editor entry that has them.
    return a.kind == b.kind && a.label == b.label && a.enabled == b.enabled
        && (a.kind != Kind::item || a.command == b.command);
}

TrayMenuState menuState(bool update, bool installing, bool signedIn)
{
    TrayMenuState state;
    state.isUpdateAvailable = update;
    state.isInstallingUpdate = installing;
    state.latestVersionLabel = QStringLiteral("Velmorax 2.0");
    state.isSignedIn = signedIn;
    // The ampersand checks that labels keep the raw text; escaping happens only when a real menu
    // is filled.
    state.accountLabel = QStringLiteral("a&b@example.com");
    return state;
}

// Eleven tokens that open every tray menu in every state: three for the window entries and their
// separator, seven capture entries, then a separator. Only the tail after them varies with the
// state.
const QStringList head{"Open Velmorax", "Hide to Menu Bar", "-",
                       "Capture Selected Area", "Capture App", "Capture Full Screen", "Capture Window",
                       "Capture With Timer", "Show Capture History", "Simulate Local Capture", "-"};

} // namespace

class ShellMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void trayMenu_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("installing");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("no update, signed out") << false << false << false
                                               << QStringList{"Sign In", "-", "Quit Velmorax"};
        QTest::newRow("no update, signed in")
            << false << false << true
            << QStringList{"'Signed in as a&b@example.com'", "Sync Presets", "-", "Quit Velmorax"};
        QTest::newRow("update, signed out")
            << true << false << false
            << QStringList{"Update now", "'Velmorax 2.0'", "-", "Sign In", "-", "Quit Velmorax"};
        QTest::newRow("installing, signed in")
            << true << true << true
            << QStringList{QStringLiteral("(Installing update\u2026)"), "'Velmorax 2.0'", "-",
                           "'Signed in as a&b@example.com'", "Sync Presets", "-", "Quit Velmorax"};
        // The update block follows isUpdateAvailable alone, so installing without an update gives
        // the same tail as the plain signed-out row.
        QTest::newRow("installing without an update shows no update block")
            << false << true << false << QStringList{"Sign In", "-", "Quit Velmorax"};
    }

    // The tray menu, and the editor's "Velmorax" menu that shows the same
    // update and account blocks between "Settings…" and "Quit Velmorax".
    void trayMenu()
    {
        QFETCH(bool, update);
        QFETCH(bool, installing);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, tail);
        const TrayMenuState state = menuState(update, installing, signedIn);
        const QList<MenuEntry> entries = ShellMenus::trayMenu(state);
        // The whole sequence is compared, so order, separators and enabled state must all match.
        QCOMPARE(describe(entries), head + tail);
        for (const MenuEntry &e : entries)
            QVERIFY2(e.keys.isEmpty(), qPrintable(e.label)); // the tray carries no key equivalents

        const QList<MenuEntry> app = ShellMenus::appMenu(state);
        // The app menu is "Settings…" and a separator followed by exactly the tray's tail, so both
        // menus change together.
        QCOMPARE(describe(app), (QStringList{QStringLiteral("Settings\u2026"), "-"} + tail));
        // Settings' standard key, which Qt leaves unnamed on Linux.
        QCOMPARE(app.constFirst().keys.value(0), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        // The last entry, "Quit Velmorax", carries the platform's whole list of Quit bindings, not
        // only the first.
        QCOMPARE(app.constLast().keys, QKeySequence::keyBindings(QKeySequence::Quit));
    }

    // Without a tray the editor's menus are the way in: every entry of the
    // tray menu, in every state, is in the editor's "Velmorax" or File menu
    // too, with the same label, command and enabled state. Only the tray's
    // own "Open Velmorax" and "Hide to Menu Bar" have no place there.
    void editorMenusReachEveryTrayEntry_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("installing");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false << false << false;
        QTest::newRow("signed in") << false << false << true;
        QTest::newRow("update, signed out") << true << false << false;
        QTest::newRow("installing, signed in") << true << true << true;
    }

    void editorMenusReachEveryTrayEntry()
    {
        QFETCH(bool, update);
        QFETCH(bool, installing);
        QFETCH(bool, signedIn);
        const TrayMenuState state = menuState(update, installing, signedIn);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
        ShortcutSettings shortcuts(&settings);
        // The editor's reachable entries, with default shortcuts and the false argument that
        // disables "Delete Selected Annotation".
        const QList<MenuEntry> editor = ShellMenus::appMenu(state) + ShellMenus::fileMenu(shortcuts, false);

        for (const MenuEntry &entry : ShellMenus::trayMenu(state)) {
            if (entry.kind == Kind::separator)
                continue;
            // Only these two tray commands are exempt. Text lines such as the version and account
            // label must still appear in the editor menus.
            if (entry.kind == Kind::item
                && (entry.command == ShellCommand::openEditor || entry.command == ShellCommand::hideToMenuBar))
                continue;
            // A match anywhere in the editor list is enough. Order and position are not checked.
            const bool reached = std::any_of(editor.begin(), editor.end(),
                                             [&](const MenuEntry &e) { return sameEntry(e, entry); });
            QVERIFY2(reached, qPrintable(QStringLiteral("not in the editor's menus: ") + entry.label));
        }
    }

    void fileMenu_data()
    {
        QTest::addColumn<CaptureShortcut>("area");
        QTest::addColumn<QKeySequence>("areaKeys");
        QTest::newRow("default") << CaptureShortcut::defaultArea() << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_4);
        CaptureShortcut edited;
        edited.key = QStringLiteral("k");
        edited.command = true;
        edited.option = true;
        // The expected sequence shows command mapping to Meta and option to Alt, with key text "k"
        // giving Key_K.
        QTest::newRow("edited") << edited << QKeySequence(Qt::META | Qt::ALT | Qt::Key_K);
        CaptureShortcut empty;
        empty.control = true;
        // With no key text, the area shortcut falls back to 3, kept with the Control modifier.
        QTest::newRow("empty key gives 3") << empty << QKeySequence(Qt::CTRL | Qt::Key_3);
        CaptureShortcut bare;
        bare.key = QStringLiteral("q");
        bare.keyCode = 12;
        // keyCode is set, yet the expected sequence follows the key text "q", with no modifier
        // flags.
        QTest::newRow("no modifier") << bare << QKeySequence(Qt::Key_Q);
        CaptureShortcut space;
        space.key = QStringLiteral(" ");
        space.shift = true;
        QTest::newRow("space bar") << space << QKeySequence(Qt::SHIFT | Qt::Key_Space);
    }

    void fileMenu()
    {
        QFETCH(CaptureShortcut, area);
        QFETCH(QKeySequence, areaKeys);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
        ShortcutSettings shortcuts(&settings);
        // Only the area row is overridden; rows 1, 3, 5–7 below must keep their defaults.
        shortcuts.setShortcut(area, ScreenshotShortcutTarget::area);

        const QList<MenuEntry> entries = ShellMenus::fileMenu(shortcuts, false);
        QStringList labels;
        for (const MenuEntry &e : entries)
            labels << e.label;
        QCOMPARE(labels, (QStringList{"Capture Selected Area", "Capture App", "Capture Window",
                                      "Capture Full Screen", "Capture With Timer", "Show Capture Launcher",
                                      "Show Capture History", "Simulate Local Capture",
                                      "Delete Selected Annotation"}));
        // Only the first binding is compared, since value(0) yields an empty sequence when keys is
        // empty.
        QCOMPARE(entries.at(0).keys.value(0), areaKeys);
        // The defaults of the other rows are untouched by an edited area shortcut.
        QCOMPARE(entries.at(1).keys.value(0), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_6));
        QCOMPARE(entries.at(3).keys.value(0), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_3));
        QCOMPARE(entries.at(5).keys.value(0), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space));
        QCOMPARE(entries.at(6).keys.value(0), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
        QCOMPARE(entries.at(7).keys.value(0), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
        // The delete entry is the one entry with two bindings, Delete then Backspace, in that
        // order.
        QCOMPARE(entries.at(8).keys, (QList<QKeySequence>{QKeySequence(Qt::Key_Delete),
                                                          QKeySequence(Qt::Key_Backspace)}));
        QVERIFY(!entries.at(8).enabled);
        // The bool argument alone decides whether the delete entry is enabled.
        QVERIFY(ShellMenus::fileMenu(shortcuts, true).at(8).enabled);
    }

    // The entries become a real menu: data shown literally, inert lines
    // disabled, separators where the entries put them.
    void trayMenuFillsAQMenu()
    {
        TrayMenuState state;
        state.isUpdateAvailable = true;
        state.latestVersionLabel = QStringLiteral("Velmorax 2.0");
        state.isSignedIn = true;
        state.accountLabel = QStringLiteral("r&d@example.com");
        ShellActions actions(nullptr, nullptr, nullptr, {});
        QMenu menu;
        actions.fill(&menu, ShellMenus::trayMenu(state));
        const QList<QAction *> items = menu.actions();
        // The count is 11 head entries plus "Update now", the version line, a separator, the
        // account line, "Sync Presets", a separator and Quit, giving 18. So index 11 is "Update
        // now", 13 the separator and 14 the account line.
        QCOMPARE(items.size(), 18);
        // The ampersand is doubled so the menu shows it literally instead of taking it as a
        // mnemonic marker.
        QCOMPARE(items.at(14)->text(), QStringLiteral("Signed in as r&&d@example.com"));
        QVERIFY(!items.at(14)->isEnabled());
        QVERIFY(items.at(11)->isEnabled()); // "Update now"
        QVERIFY(items.at(13)->isSeparator());
        // A picture of the menu is saved only when VELMORAX_SHOTS names a directory.
        if (const QString dir = qEnvironmentVariable("VELMORAX_SHOTS"); !dir.isEmpty()) {
            menu.adjustSize();
            menu.grab().save(dir + QStringLiteral("/tray-menu.png"));
        }
        menu.clear();
        // After clearing, a second fill must again give 18 actions.
        actions.fill(&menu, ShellMenus::trayMenu(state)); // rebuilt, not appended
        QCOMPARE(menu.actions().size(), 18);
    }

    void menuTextEscapesAmpersands()
    {
        // Every ampersand is doubled: one becomes two and a pair becomes four.
        QCOMPARE(ShellMenus::escapedMenuText(QStringLiteral("R&D && more")), QStringLiteral("R&&D &&&& more"));
    }
};

QTEST_MAIN(ShellMenusTest)
#include "tst_shellmenus.moc"
