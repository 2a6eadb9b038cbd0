#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class ShortcutSettings;

// Everything the tray menu and the editor's menus can ask the shell to do.
enum class ShellCommand {
    openEditor,
    hideToMenuBar,
    captureArea,
    captureApp,
    captureWindow,
    captureFullScreen,
    captureTimer,
    showLauncher,
    showHistory,
    simulateLocalCapture,
    deleteSelectedAnnotation,
    updateNow,
    syncPresets,
    signIn,
    openSettings,
    quit,
};

// One line of a menu: an item that runs a command, an inert text line, or a
// separator. Labels are plain text (an "&" in them is shown, not a mnemonic).
struct MenuEntry
{
    enum class Kind { item, text, separator };
    Kind kind = Kind::item;
    QString label;
    ShellCommand command = ShellCommand::openEditor;
    bool enabled = true;
    // Key sequences of the item (the first is shown); none for tray items.
    QList<QKeySequence> keys;

    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};

// What the tray menu and the editor's "Velmorax" menu show depends on these
// values, read when they are built.
struct TrayMenuState
{
    bool isUpdateAvailable = false;
    bool isInstallingUpdate = false;
    QString latestVersionLabel;
    bool isSignedIn = false;
    QString accountLabel;
};

namespace ShellMenus {
// The tray menu, top to bottom.
QList<MenuEntry> trayMenu(const TrayMenuState &state);
// The editor's "Velmorax" menu: "Settings…", the tray menu's update and
// account blocks, "Quit Velmorax". With the File menu it reaches everything
// the tray menu does but showing and hiding the editor, so a desktop without
// a tray loses nothing.
QList<MenuEntry> appMenu(const TrayMenuState &state);
// The nine commands of the editor's File menu, keyed by the user's shortcuts.
QList<MenuEntry> fileMenu(const ShortcutSettings &shortcuts, bool hasSelectedAnnotation);
// The keys of "Settings…": Ctrl+, (the desktops' own standard key for a
// program's settings, where they name one, too).
QList<QKeySequence> settingsKeys();
// The key sequence of a menu key equivalent with its modifiers.
QKeySequence keySequence(const QString &keyEquivalent, Qt::KeyboardModifiers modifiers);
// A data-derived label made safe for QAction/QMenu: "&" is doubled so it is
// shown instead of marking a mnemonic.
QString escapedMenuText(const QString &text);
} // namespace ShellMenus
