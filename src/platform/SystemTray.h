#pragma once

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
    bool showMessage(const QString &title, const QString &message) override;

private:
    QSystemTrayIcon *m_icon = nullptr;
};
