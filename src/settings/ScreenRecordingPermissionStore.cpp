#include "settings/ScreenRecordingPermissionStore.h"

#include "platform/ScreenCaptureAccess.h"

ScreenRecordingPermissionStore::ScreenRecordingPermissionStore(ScreenCaptureAccess *access, QObject *parent)
    : QObject(parent), m_access(access)
{
}

void ScreenRecordingPermissionStore::refresh()
{
    m_isChecking = true;
    emit changed();
    m_hasAccess = m_access->preflight();
    emit changed();
    if (!m_hasAccess) {
        m_didRunCaptureTest = false;
        emit changed();
    }
    startProbe();
}

void ScreenRecordingPermissionStore::startProbe()
{
    const quint64 generation = ++m_probeGeneration;
    QPointer<ScreenRecordingPermissionStore> self(this);
    m_access->probe(this, [self, generation](int displayCount) {
        if (!self || generation != self->m_probeGeneration)
            return;
        self->m_didRunCaptureTest = displayCount > 0;
        if (displayCount > 0)
            self->m_hasAccess = true;
        self->m_isChecking = false;
        emit self->changed();
    });
}
