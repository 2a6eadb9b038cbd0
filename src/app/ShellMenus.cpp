/*
 * Builds the plain MenuEntry lists for the tray menu, the editor's app menu and its File menu,
 * leaving actions and dispatch to ShellActions. Small helpers make item, text and separator
 * entries. updateAndAccount supplies the block that both the tray and app menus share. File items
 * take their keys from the user's capture shortcuts via keySequence.
 */
#include "app/ShellCommand.h"

#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/ShortcutSettings.h"

namespace {

MenuEntry item(const QString &label, ShellCommand command, bool enabled = true)
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::item;
    e.label = label;
    e.command = command;
    e.enabled = enabled;
    return e;
}

MenuEntry text(const QString &label)
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::text;
    e.label = label;
    // Text lines are inert; fill disables them anyway.
    e.enabled = false;
    return e;
}

MenuEntry separator()
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::separator;
    e.enabled = false;
    return e;
}

MenuEntry shortcutItem(const QString &label, ShellCommand command, const CaptureShortcut &shortcut)
{
    MenuEntry e = item(label, command);
    // One sequence per item, built from the shortcut's key equivalent and modifiers; an empty key
    // equivalent gives an empty sequence.
    e.keys = {ShellMenus::keySequence(shortcut.keyEquivalent(), shortcut.eventModifiers())};
    return e;
}

// The update block (when a release is available) and the account block, as
// the tray menu and the editor's "Velmorax" menu both show them.
QList<MenuEntry> updateAndAccount(const TrayMenuState &state)
{
    QList<MenuEntry> entries;
    // Available and not installing gives "Update now", the version text and a separator. While
    // installing, the item stays but is disabled.
    if (state.isUpdateAvailable) {
        entries << (state.isInstallingUpdate
                        ? item(QStringLiteral("Installing update\u2026"), ShellCommand::updateNow, false)
                        : item(QStringLiteral("Update now"), ShellCommand::updateNow))
                << text(state.latestVersionLabel) << separator();
    }
    if (state.isSignedIn) {
        // Signed in gives an inert "Signed in as" line plus Sync Presets; otherwise only Sign In,
        // which opens Settings in ShellActions::run.
        entries << text(QStringLiteral("Signed in as ") + state.accountLabel)
                << item(QStringLiteral("Sync Presets"), ShellCommand::syncPresets);
    } else {
        entries << item(QStringLiteral("Sign In"), ShellCommand::signIn);
    }
    return entries;
}

} // namespace

namespace ShellMenus {

// Tray items carry no keys; the shared update and account block follows the capture commands, and
// Quit always ends the list.
QList<MenuEntry> trayMenu(const TrayMenuState &state)
{
    QList<MenuEntry> entries{
        item(QStringLiteral("Open Velmorax"), ShellCommand::openEditor),
        item(QStringLiteral("Hide to Menu Bar"), ShellCommand::hideToMenuBar),
        separator(),
        item(QStringLiteral("Capture Selected Area"), ShellCommand::captureArea),
        item(QStringLiteral("Capture App"), ShellCommand::captureApp),
        item(QStringLiteral("Capture Full Screen"), ShellCommand::captureFullScreen),
        item(QStringLiteral("Capture Window"), ShellCommand::captureWindow),
        item(QStringLiteral("Capture With Timer"), ShellCommand::captureTimer),
        item(QStringLiteral("Show Capture History"), ShellCommand::showHistory),
        item(QStringLiteral("Simulate Local Capture"), ShellCommand::simulateLocalCapture),
        separator(),
    };
    entries << updateAndAccount(state);
    entries << separator() << item(QStringLiteral("Quit Velmorax"), ShellCommand::quit);
    return entries;
}

// The shared block is framed by Settings with settingsKeys and Quit with the platform's standard
// Quit bindings, which may be empty.
QList<MenuEntry> appMenu(const TrayMenuState &state)
{
    MenuEntry settings = item(QStringLiteral("Settings\u2026"), ShellCommand::openSettings);
    settings.keys = settingsKeys();
    MenuEntry quit = item(QStringLiteral("Quit Velmorax"), ShellCommand::quit);
    quit.keys = QKeySequence::keyBindings(QKeySequence::Quit);
    QList<MenuEntry> entries{settings, separator()};
    entries << updateAndAccount(state);
    entries << separator() << quit;
    return entries;
}

// Seven items keyed by the user's shortcuts, then Simulate and Delete for nine in all; Delete is
// enabled only with a selected annotation.
QList<MenuEntry> fileMenu(const ShortcutSettings &shortcuts, bool hasSelectedAnnotation)
{
    using T = ScreenshotShortcutTarget;
    QList<MenuEntry> entries{
        shortcutItem(QStringLiteral("Capture Selected Area"), ShellCommand::captureArea, shortcuts.shortcut(T::area)),
        shortcutItem(QStringLiteral("Capture App"), ShellCommand::captureApp, shortcuts.shortcut(T::app)),
        shortcutItem(QStringLiteral("Capture Window"), ShellCommand::captureWindow, shortcuts.shortcut(T::window)),
        shortcutItem(QStringLiteral("Capture Full Screen"), ShellCommand::captureFullScreen,
                     shortcuts.shortcut(T::fullscreen)),
        shortcutItem(QStringLiteral("Capture With Timer"), ShellCommand::captureTimer, shortcuts.shortcut(T::timer)),
        shortcutItem(QStringLiteral("Show Capture Launcher"), ShellCommand::showLauncher,
                     shortcuts.shortcut(T::launcher)),
        shortcutItem(QStringLiteral("Show Capture History"), ShellCommand::showHistory,
                     shortcuts.shortcut(T::captureHistory)),
    };
    MenuEntry simulate = item(QStringLiteral("Simulate Local Capture"), ShellCommand::simulateLocalCapture);
    // A fixed key, not one of the user's shortcuts.
    simulate.keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)};
    entries << simulate;
    MenuEntry remove = item(QStringLiteral("Delete Selected Annotation"), ShellCommand::deleteSelectedAnnotation,
                            hasSelectedAnnotation);
    // Delete, and Backspace as many keyboards lack a forward-delete key; text
    // fields still take both for themselves.
    remove.keys = {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)};
    entries << remove;
    return entries;
}

QList<QKeySequence> settingsKeys()
{
    // Qt names no standard key for settings on Linux desktops: Ctrl+, is
    // the one users know from other programs.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    // The platform's Preferences bindings are appended after Ctrl+, with duplicates skipped, so a
    // platform that also binds Ctrl+, yields one entry.
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Preferences)) {
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

QKeySequence keySequence(const QString &keyEquivalent, Qt::KeyboardModifiers modifiers)
{
    if (keyEquivalent.isEmpty())
        return {};
    // Only the first character counts: "a" with Ctrl becomes Ctrl+A, since toUpper gives
    // Qt::Key_A's code, and a space maps to Qt::Key_Space.
    const QChar ch = keyEquivalent.at(0);
    int key = 0;
    if (ch == QLatin1Char(' '))
        key = Qt::Key_Space;
    else
        key = ch.toUpper().unicode(); // Qt's key codes of printable characters are their upper-case code points
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

QString escapedMenuText(const QString &text)
{
    QString escaped = text;
    // Each "&" doubles: "R&D" becomes "R&&D", which Qt shows as R&D.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace ShellMenus
