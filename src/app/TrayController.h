#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>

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
class TrayController : public QObject
{
    Q_OBJECT

public:
    TrayController(SystemTray *tray, VelmoraxServices *services, ShellActions *actions, QObject *parent = nullptr);
    ~TrayController() override;

    static constexpr int dockWaitMs = 4000;

    // Shows the icon when the desktop has a tray; false otherwise.
    bool install();
    // The program's own icon (scalable), for the tray.
    static QIcon appIcon();
    // The same icon as pixels drawn at build time at the sizes a window
    // carries (16 to 128): for every window, without reading a file.
    static QIcon windowIcon();
    QMenu *menu() const { return m_menu; }
    void rebuild();

signals:
    // The icon is not on a tray dockWaitMs after install().
    void notDocked();

private:
    void checkDocked();

    SystemTray *m_tray;
    VelmoraxServices *m_services;
    ShellActions *m_actions;
    QMenu *m_menu;
    QTimer *m_dockWatch;
    QElapsedTimer m_sinceInstall;
};
