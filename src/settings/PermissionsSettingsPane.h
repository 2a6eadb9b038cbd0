#pragma once

#include "settings/SettingsPane.h"

class ScreenRecordingPermissionPanel;
class ScreenRecordingPermissionStore;

// The Permissions tab: the screen-recording permission panel in a card,
// centred vertically. Each time it appears it refreshes the store and, when
// no probe of this run has confirmed access yet, starts the store's
// monitoring; each time it goes away it ends that monitoring, whoever
// started it.
class PermissionsSettingsPane : public SettingsPane
{
    Q_OBJECT

public:
    explicit PermissionsSettingsPane(ScreenRecordingPermissionStore *store, QWidget *parent = nullptr);

    ScreenRecordingPermissionPanel *panel() const { return m_panel; }

protected:
    void appeared() override;
    void disappeared() override;

private:
    ScreenRecordingPermissionStore *m_store;
    ScreenRecordingPermissionPanel *m_panel;
};
