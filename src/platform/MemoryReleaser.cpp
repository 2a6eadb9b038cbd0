#include "platform/MemoryReleaser.h"

#include "platform/MemoryPolicy.h"

MemoryReleaser::MemoryReleaser(Scheduler *scheduler, Release release, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_release(release ? std::move(release) : Release(&MemoryPolicy::releaseFreeMemory))
{
}

void MemoryReleaser::noteActivity()
{
    if (m_pending)
        m_scheduler->cancel(m_pending);
    m_pending = m_scheduler->after(quietMs, this, [this] {
        m_pending = 0;
        m_release();
    });
}
