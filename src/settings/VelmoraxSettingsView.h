#pragma once

#include "settings/SettingsServices.h"

#include <QTabWidget>

class AccountSettingsPane;
class QScrollArea;
class PermissionsSettingsPane;
class PrivacySettingsPane;
class ShortcutSettingsView;
class UpdateSettingsPane;

// The settings window's content, 680 × 660 whatever the pane: the tabs
// "Account", "Privacy", "Shortcuts", "Permissions" and "Updates", each a
// text with its symbol. Choosing a tab shows its pane and hides the one
// before, which is how the panes learn that they appear and go away. The
// first tab is current at the start; nothing else chooses a tab.
//
// Made smaller than that (a screen that shows less), the tabs stay in view
// at the top and only the pane below them scrolls, once it has less room
// than its content needs.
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

    // The scroll area that holds the pane of tab `index`.
    QScrollArea *paneScroller(int index) const;
    // Every pane back at its top (and left) edge.
    void scrollPanesToStart();

private:
    void addPane(QWidget *pane, const QString &title, const QString &symbol);

    AccountSettingsPane *m_account;
    PrivacySettingsPane *m_privacy;
    ShortcutSettingsView *m_shortcuts;
    PermissionsSettingsPane *m_permissions;
    UpdateSettingsPane *m_updates;
};
