#pragma once

#include <QFuture>
#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's system tray (a StatusNotifier or XEmbed
// host). Without a tray host (stock GNOME, a bare X server) isAvailable() is
// false and the editor window is the control surface instead.
class SystemTray : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    // Shows the icon with its tooltip and menu (the menu stays the caller's).
    virtual void show(const QIcon &icon, const QString &toolTip, QMenu *menu) = 0;
    // Whether the shown icon is on a tray: a StatusNotifier host shows it
    // once it is registered; an XEmbed host only once it has taken the icon's
    // window in at a usable size (a tray that never does leaves the icon
    // nowhere). A host that took the icon in before reading its size hints
    // (and gave it a sliver) is asked to read them again.
    virtual bool checkDocked() = 0;
    // A short message from the tray icon; false when there is no tray to show it.
    virtual bool showMessage(const QString &title, const QString &message) = 0;

signals:
    // A left click (or the desktop's equivalent) on the icon.
    void activated();
};

class QtSystemTray : public SystemTray
{
    Q_OBJECT

public:
    explicit QtSystemTray(QObject *parent = nullptr);
    ~QtSystemTray() override;

    bool isAvailable() const override;
    void show(const QIcon &icon, const QString &toolTip, QMenu *menu) override;
    bool checkDocked() override;
    bool showMessage(const QString &title, const QString &message) override;

private:
    // Whether a StatusNotifier watcher on the session bus has a host
    // registered: asked on a worker from the start, and taken by the first
    // isAvailable(), which then waits only for what is still missing. (Qt's
    // tray icon asks the bus again once it is shown.)
    mutable QFuture<bool> m_statusNotifierHost;
    QSystemTrayIcon *m_icon = nullptr;
    int m_slotRetries = 0;
    bool m_redocked = false;
};
