#pragma once

#include "settings/SettingsServices.h"

#include <QTabWidget>

class AccountSettingsPane;
class PermissionsSettingsPane;
class PrivacySettingsPane;
class ShortcutSettingsView;
class UpdateSettingsPane;

// The settings window's content, 680 × 660 whatever the pane: the tabs
// "Account", "Privacy", "Shortcuts", "Permissions" and "Updates", each a
// text with its symbol. Choosing a tab shows its pane and hides the one
// before, which is how the panes learn that they appear and go away. The
// first tab is current at the start; nothing else chooses a tab.
class VelmoraxSettingsView : public QTabWidget
{
    Q_OBJECT

public:
    explicit VelmoraxSettingsView(const SettingsServices &services, QWidget *parent = nullptr);

    AccountSettingsPane *accountPane() const { return m_account; }
    PrivacySettingsPane *privacyPane() const { return m_privacy; }
    ShortcutSettingsView *shortcutsPane() const { return m_shortcuts; }
    PermissionsSettingsPane *permissionsPane() const { return m_permissions; }
    UpdateSettingsPane *updatesPane() const { return m_updates; }

private:
    void addPane(QWidget *pane, const QString &title, const QString &symbol);

    AccountSettingsPane *m_account;
    PrivacySettingsPane *m_privacy;
    ShortcutSettingsView *m_shortcuts;
    PermissionsSettingsPane *m_permissions;
    UpdateSettingsPane *m_updates;
};
