#pragma once

#include <QFuture>
#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;
class X11SelectionWatch;

// The program's icon in the desktop's system tray (a StatusNotifier or XEmbed
// host). Without a tray host (stock GNOME, a bare X server) isAvailable() is
// false and the editor window is the control surface instead.
//
// A tray can come after the program (a panel started later at login, or
// restarted): trayChanged() says so, and the icon is then shown (again).
class SystemTray : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a tray host is there now.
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
    // A tray host came, went or was replaced by another.
    void trayChanged();
};

// The tray through Qt's QSystemTrayIcon. Qt picks the way it shows the icon
// once, when the icon is made (a StatusNotifier host registered on the bus
// then, else the XEmbed tray), and keeps its answer for the whole run; so the
// icon is made only once a tray is there. Qt itself docks a shown XEmbed icon
// again in a tray that comes back, and registers a StatusNotifier icon again
// with a watcher that comes back. (An icon made for one kind of tray stays
// with that kind: when only the other kind is there later, it is on no tray.)
// On an XEmbed tray the icon fills the slot the host gives it (TrayIconSlot),
// in every window Qt makes for it: also the new one it makes, on its own, for
// a tray that comes back, which the host may size at once.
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

protected:
    // Gives each icon window Qt makes its slot painter as the window is made,
    // before the host's first size for it reaches Qt.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // Asks the bus again whether a StatusNotifier host is registered.
    void askBus();

private:
    bool statusNotifierHost() const;
    // Follows the StatusNotifier watcher on the session bus once the first
    // question has been answered.
    void watchBus();
    void setStatusNotifierHost(bool registered);
    void xTrayChanged();

    // Whether a StatusNotifier watcher on the session bus has a host
    // registered: asked on a worker from the start, and waited for by the
    // first isAvailable() that comes before the answer.
    QFuture<bool> m_firstAnswer;
    mutable bool m_hostKnown = false;
    mutable bool m_host = false;
    // Counts the questions put to the bus and the watcher's departures: an
    // answer counts only when neither came after its question (the watcher
    // may answer and then leave, and the answer reach us after the news of
    // its leaving).
    quint64 m_busNews = 0;
    // The XEmbed tray: the owner of "_NET_SYSTEM_TRAY_S<screen>".
    X11SelectionWatch *m_xTray = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    QIcon m_shownIcon;
    // Whether Qt shows the icon through a StatusNotifier host (decided when
    // the icon was made).
    bool m_statusNotifierIcon = false;
    int m_slotRetries = 0;
    bool m_redocked = false;
};
