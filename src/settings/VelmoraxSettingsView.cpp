#include "settings/VelmoraxSettingsView.h"

#include "canvas/SymbolIcon.h"
#include "settings/AccountSettingsPane.h"
#include "settings/FixedSizePageHost.h"
#include "settings/PermissionsSettingsPane.h"
#include "settings/PrivacySettingsPane.h"
#include "settings/ShortcutSettingsView.h"
#include "settings/UpdateSettingsPane.h"

#include <QTabBar>

VelmoraxSettingsView::VelmoraxSettingsView(const SettingsServices &services, QWidget *parent) : QTabWidget(parent)
{
    setFixedSize(680, 660);
    setDocumentMode(true);
    setUsesScrollButtons(false);

    m_account = new AccountSettingsPane(services.backend);
    m_privacy = new PrivacySettingsPane(services.settings);
    m_shortcuts = new ShortcutSettingsView(services.shortcuts, services.backend, services.keys, services.hotKeys);
    m_permissions = new PermissionsSettingsPane(services.screenRecording);
    m_updates = new UpdateSettingsPane(services.updateChecker);

    addPane(m_account, QStringLiteral("Account"), QStringLiteral("person.crop.circle"));
    addPane(m_privacy, QStringLiteral("Privacy"), QStringLiteral("eye.slash"));
    addPane(new FixedSizePageHost(m_shortcuts), QStringLiteral("Shortcuts"), QStringLiteral("keyboard"));
    addPane(m_permissions, QStringLiteral("Permissions"), QStringLiteral("lock.shield"));
    addPane(m_updates, QStringLiteral("Updates"), QStringLiteral("arrow.down.app"));
}

void VelmoraxSettingsView::addPane(QWidget *pane, const QString &title, const QString &symbol)
{
    pane->setProperty("symbolName", symbol);
    const int index = addTab(pane, SymbolIcon::icon(symbol, palette().color(QPalette::WindowText)), title);
    tabBar()->setTabData(index, symbol);
}
