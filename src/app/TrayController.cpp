#include "app/TrayController.h"

#include "account/VelmoraxBackend.h"
#include "app/ShellActions.h"
#include "app/VelmoraxServices.h"
#include "canvas/SymbolIcon.h"
#include "platform/SystemTray.h"

#include <QCursor>
#include <QMenu>

TrayController::TrayController(SystemTray *tray, VelmoraxServices *services, ShellActions *actions, QObject *parent)
    : QObject(parent), m_tray(tray), m_services(services), m_actions(actions), m_menu(new QMenu)
{
    m_menu->setTitle(QStringLiteral("Velmorax"));
    connect(m_menu, &QMenu::aboutToShow, this, &TrayController::rebuild);
    connect(m_services, &VelmoraxServices::changed, this, &TrayController::rebuild);
    connect(m_services->backend(), &VelmoraxBackend::sessionChanged, this, &TrayController::rebuild);
    connect(m_tray, &SystemTray::activated, this, [this] { m_menu->popup(QCursor::pos()); });
    rebuild();
}

TrayController::~TrayController()
{
    delete m_menu;
}

bool TrayController::install()
{
    if (!m_tray->isAvailable())
        return false;
    m_tray->show(SymbolIcon::icon(QStringLiteral("camera.viewfinder"), QColor(Qt::white)), QStringLiteral("Velmorax"),
                 m_menu);
    return true;
}

void TrayController::rebuild()
{
    // Never rebuild a menu while it is open under the pointer: its actions
    // would vanish mid-click. aboutToShow rebuilds it before it opens.
    if (m_menu->isVisible())
        return;
    m_actions->fill(m_menu, ShellMenus::trayMenu(m_actions->trayMenuState()));
}
