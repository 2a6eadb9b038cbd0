/*
 * Adapts the settings window's permission store to PermissionStore, forwarding its change signal
 * as isReadyAssigned and reporting not ready once the store is gone.
 */
#include "editor/ScreenRecordingPermission.h"

#include "settings/ScreenRecordingPermissionStore.h"

ScreenRecordingPermission::ScreenRecordingPermission(ScreenRecordingPermissionStore *store, QObject *parent)
    : PermissionStore(parent)
    , m_store(store)
{
    connect(store, &ScreenRecordingPermissionStore::changed, this, &PermissionStore::isReadyAssigned);
}

bool ScreenRecordingPermission::isReady() const
{
    return m_store && m_store->isReady();
}

void ScreenRecordingPermission::endPermissionMonitoring()
{
    if (m_store)
        m_store->endPermissionMonitoring();
}
