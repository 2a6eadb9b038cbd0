#include "platform/SystemTray.h"

#include <QMenu>
#include <QSystemTrayIcon>

QtSystemTray::QtSystemTray(QObject *parent) : SystemTray(parent) {}

QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtSystemTray::show(const QIcon &icon, const QString &toolTip, QMenu *menu)
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
        });
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(toolTip);
    m_icon->setContextMenu(menu);
    m_icon->show();
}

bool QtSystemTray::showMessage(const QString &title, const QString &message)
{
    if (!m_icon || !m_icon->isVisible() || !isAvailable())
        return false;
    m_icon->showMessage(title, message, QSystemTrayIcon::Information);
    return true;
}
