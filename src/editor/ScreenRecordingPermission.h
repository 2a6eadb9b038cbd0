#pragma once

#include "editor/PermissionStore.h"

#include <QPointer>

class ScreenRecordingPermissionStore;

// The permission store of the settings window, seen as a PermissionStore.
class ScreenRecordingPermission : public PermissionStore
{
    Q_OBJECT

public:
    explicit ScreenRecordingPermission(ScreenRecordingPermissionStore *store, QObject *parent = nullptr);

    bool isReady() const override;
    void endPermissionMonitoring() override;

private:
    QPointer<ScreenRecordingPermissionStore> m_store;
};
