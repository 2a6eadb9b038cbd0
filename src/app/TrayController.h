#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>

#include <optional>

class QMenu;
class QTimer;
class ShellActions;
class SystemTray;
class VelmoraxServices;

// The tray icon and its menu. The menu is rebuilt each time it opens and on
// every change the coordinator announces (and on sign-in or sign-out), so it
// always shows the update and account state of the moment. A left click on
// the icon opens the same menu.
//
// A tray can be there and still never show the icon (an XEmbed host that
// never takes it in). The controller watches for the icon to dock for
// dockWaitMs after install() and emits notDocked() when it has not: the
// program then goes on as it does without a tray.
//
// A tray can also come later (a panel started after the program at login)
// and go and come back (a panel restarted): each time one comes the icon is
// shown on it, and the controller watches again. docked() says the icon is
// on a tray (again); notDocked() that it has been on none for dockWaitMs.
// Each is emitted only when that changes.
class TrayController : public QObject
{
    Q_OBJECT

public:
    TrayController(SystemTray *tray, VelmoraxServices *services, ShellActions *actions, QObject *parent = nullptr);
    ~TrayController() override;

    static constexpr int dockWaitMs = 4000;

    // Shows the icon when the desktop has a tray; false otherwise (it is
    // shown once one comes).
    bool install();
    // The program's own icon (scalable), for the tray.
    static QIcon appIcon();
    // The same icon as pixels drawn at build time at the sizes a window
    // carries (16 to 128): for every window, without reading a file.
    static QIcon windowIcon();
    QMenu *menu() const { return m_menu; }
    void rebuild();

signals:
    // The icon is on a tray, for the first time or again.
    void docked();
    // The icon has been on no tray for dockWaitMs: after install(), or after
    // its tray went away and none took it in again.
    void notDocked();

private:
    void showIcon();
    void trayChanged();
    void watchDocking();
    void checkDocked();

    SystemTray *m_tray;
    VelmoraxServices *m_services;
    ShellActions *m_actions;
    QMenu *m_menu;
    QTimer *m_dockWatch;
    QElapsedTimer m_sinceWatch;
    // Whether the icon is on a tray, as last announced; unknown at first.
    std::optional<bool> m_onTray;
};
