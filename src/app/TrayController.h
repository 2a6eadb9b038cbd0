#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class ShellActions;
class SystemTray;
class VelmoraxServices;

// The tray icon and its menu. The menu is rebuilt each time it opens and on
// every change the coordinator announces (and on sign-in or sign-out), so it
// always shows the update and account state of the moment. A left click on
// the icon opens the same menu.
class TrayController : public QObject
{
    Q_OBJECT

public:
    TrayController(SystemTray *tray, VelmoraxServices *services, ShellActions *actions, QObject *parent = nullptr);
    ~TrayController() override;

    // Shows the icon when the desktop has a tray; false otherwise.
    bool install();
    QMenu *menu() const { return m_menu; }
    void rebuild();

private:
    SystemTray *m_tray;
    VelmoraxServices *m_services;
    ShellActions *m_actions;
    QMenu *m_menu;
};
