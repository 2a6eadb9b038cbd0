#include "app/TrayController.h"

#include "account/VelmoraxBackend.h"
#include "app/ShellActions.h"
#include "app/VelmoraxServices.h"
#include "platform/SystemTray.h"

#include "AppIconPixels.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QTimer>

TrayController::TrayController(SystemTray *tray, VelmoraxServices *services, ShellActions *actions, QObject *parent)
    : QObject(parent), m_tray(tray), m_services(services), m_actions(actions), m_menu(new QMenu),
      m_dockWatch(new QTimer(this))
{
    m_dockWatch->setInterval(200);
    connect(m_dockWatch, &QTimer::timeout, this, &TrayController::checkDocked);
    m_menu->setTitle(QStringLiteral("Velmorax"));
    connect(m_menu, &QMenu::aboutToShow, this, &TrayController::rebuild);
    connect(m_services, &VelmoraxServices::changed, this, &TrayController::rebuild);
    connect(m_services->backend(), &VelmoraxBackend::sessionChanged, this, &TrayController::rebuild);
    // Clicked while a capture's picture is being taken, the menu opens once
    // it has been taken.
    connect(m_tray, &SystemTray::activated, this, [this] {
        m_services->captureStore()->openingGate()->open(this, [this] { m_menu->popup(QCursor::pos()); });
    });
    connect(m_tray, &SystemTray::trayChanged, this, &TrayController::trayChanged);
    rebuild();
}

TrayController::~TrayController()
{
    delete m_menu;
}

bool TrayController::install()
{
    if (!m_tray->isAvailable()) {
        m_onTray = false;
        return false;
    }
    showIcon();
    return true;
}

void TrayController::showIcon()
{
    m_tray->show(appIcon(), QStringLiteral("Velmorax"), m_menu);
    watchDocking();
}

void TrayController::trayChanged()
{
    // Not before install(): the program decides at start.
    if (!m_onTray.has_value() && !m_dockWatch->isActive())
        return;
    if (m_tray->isAvailable())
        showIcon();
    else
        watchDocking(); // gone: notDocked() once none has come back
}

void TrayController::watchDocking()
{
    m_sinceWatch.start();
    m_dockWatch->start();
}

QIcon TrayController::appIcon()
{
    // Drawn from the SVG at whatever size is asked (a tray host's slot, a
    // window manager's title bar), never scaled from a bitmap.
    return QIcon(QStringLiteral(":/icons/velmorax.svg"));
}

QIcon TrayController::windowIcon()
{
    QIcon icon;
    for (const AppIconPixels::Size &size : AppIconPixels::sizes) {
        // Wraps the built-in pixels; the pixmap takes its own copy.
        const QImage image(reinterpret_cast<const uchar *>(size.pixels), size.side, size.side,
                           size.side * int(sizeof(unsigned int)), QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void TrayController::checkDocked()
{
    if (m_tray->checkDocked()) {
        m_dockWatch->stop();
        if (m_onTray != true) {
            m_onTray = true;
            emit docked();
        }
        return;
    }
    if (m_sinceWatch.elapsed() >= dockWaitMs) {
        m_dockWatch->stop();
        if (m_onTray != false) {
            m_onTray = false;
            emit notDocked();
        }
    }
}

void TrayController::rebuild()
{
    // Never rebuild a menu while it is open under the pointer: its actions
    // would vanish mid-click. aboutToShow rebuilds it before it opens.
    if (m_menu->isVisible())
        return;
    m_actions->fill(m_menu, ShellMenus::trayMenu(m_actions->trayMenuState()));
}
