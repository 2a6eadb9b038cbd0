#pragma once

#include <QObject>
#include <QPointer>

class ScreenCaptureAccess;

// Whether captures may be real: ready only once a probe in this run has
// listed at least one screen that can be captured. refresh() asks the
// preflight at once and starts a new probe that answers on a later turn of
// the main loop, so isReady() read right after refresh() still tells the
// outcome of the previous probe. Main thread only.
class ScreenRecordingPermissionStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isReady READ isReady NOTIFY changed)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY changed)

public:
    explicit ScreenRecordingPermissionStore(ScreenCaptureAccess *access, QObject *parent = nullptr);

    bool isReady() const { return m_didRunCaptureTest; }
    bool isChecking() const { return m_isChecking; }

    void refresh();
    // Polling while access is missing arrives with the permission settings;
    // ending it is already safe to call.
    void beginPermissionMonitoring() {}
    void endPermissionMonitoring() {}

signals:
    // Every assignment of a property, also when its value stays the same.
    void changed();

private:
    void startProbe();

    ScreenCaptureAccess *m_access;
    bool m_hasAccess = false;
    bool m_didRunCaptureTest = false;
    bool m_isChecking = false;
    // Identifies the most recent probe: an older probe that answers late is ignored.
    quint64 m_probeGeneration = 0;
};
