/*
 * Each noteActivity cancels the release still pending and schedules a fresh one, so only the last
 * activity's timer fires and runs m_release.
 */
#include "platform/MemoryReleaser.h"

#include "platform/MemoryPolicy.h"

#include <QPixmapCache>

MemoryReleaser::MemoryReleaser(Scheduler *scheduler, Release release, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_release(release ? std::move(release) : Release(&MemoryReleaser::releaseQuietMemory))
{
}

void MemoryReleaser::noteActivity()
{
    if (m_pending)
        m_scheduler->cancel(m_pending);
    m_pending = m_scheduler->after(quietMs, this, [this] {
        // Zero marks nothing pending before the release runs, so the next activity starts a new
        // wait instead of cancelling a spent ticket.
        m_pending = 0;
        m_release();
    });
}

void MemoryReleaser::releaseQuietMemory()
{
    QPixmapCache::clear();
    MemoryPolicy::releaseFreeMemory();
}
