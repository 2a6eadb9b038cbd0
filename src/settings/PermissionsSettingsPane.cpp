/*
 * Builds the permissions tab as one permission panel in a zero-spacing card between two equal
 * stretches. It ties the store's polling to the tab's visibility.
 */
#include "settings/PermissionsSettingsPane.h"

#include "settings/ScreenRecordingPermissionPanel.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "settings/SettingsCard.h"

#include <QVBoxLayout>

PermissionsSettingsPane::PermissionsSettingsPane(ScreenRecordingPermissionStore *store, QWidget *parent)
    : SettingsPane(6, parent), m_store(store)
{
    auto *card = new SettingsCard(0);
    m_panel = new ScreenRecordingPermissionPanel(ScreenRecordingPermissionPanel::Context::settings, store);
    card->column()->addWidget(m_panel);
    column()->addStretch(1);
    column()->addWidget(card);
    column()->addStretch(1);
}

void PermissionsSettingsPane::appeared()
{
    // refresh() only starts a probe: isReady is still the outcome of the
    // last probe that has ended.
    m_store->refresh();
    // Polling starts only when the last finished probe did not confirm access.
    // beginPermissionMonitoring itself returns early while a loop already runs.
    if (!m_store->isReady())
        m_store->beginPermissionMonitoring();
}

void PermissionsSettingsPane::disappeared()
{
    m_store->endPermissionMonitoring();
}
