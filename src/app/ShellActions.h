#pragma once

#include "app/ShellCommand.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class SettingsOpener;
class VelmoraxServices;
class WindowPresenter;

// Runs the shell's commands and fills menus with them. The tray menu and
// the editor's menus are built from the same entries and end up here.
class ShellActions : public QObject
{
    Q_OBJECT

public:
    ShellActions(VelmoraxServices *services, WindowPresenter *presenter, SettingsOpener *settings,
                 std::function<void()> quit, QObject *parent = nullptr);

    void run(ShellCommand command);

    // Replaces the content of menu with entries; items run their command.
    // A "Settings…" item is settingsAction() itself.
    void fill(QMenu *menu, const QList<MenuEntry> &entries);

    // The one action that opens Settings, with Settings' keys (Ctrl+,): the
    // item of the menus that list the command, and the key in every window
    // it is put into (see ActionInEveryWindow).
    QAction *settingsAction() const { return m_settingsAction; }

    TrayMenuState trayMenuState() const;

private:
    VelmoraxServices *m_services;
    WindowPresenter *m_presenter;
    SettingsOpener *m_settings;
    std::function<void()> m_quit;
    QAction *m_settingsAction;
};
