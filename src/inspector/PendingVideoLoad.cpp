/*
 * Tracks at most one frame load: begin records the path and a fresh task, and accepts lets a
 * result through only while its task is uncancelled and its path is still the pending one.
 */
#include "inspector/PendingVideoLoad.h"

std::shared_ptr<PendingVideoLoad::Task> PendingVideoLoad::begin(const QString &path)
{
    m_pendingVideoPath = path;
    // The previous task is dropped here, not flagged as cancelled.
    m_videoFrameTask = std::make_shared<Task>();
    return m_videoFrameTask;
}

void PendingVideoLoad::finish()
{
    m_pendingVideoPath.reset();
    m_videoFrameTask.reset();
}

void PendingVideoLoad::cancelPendingVideoLoad()
{
    if (m_videoFrameTask)
        m_videoFrameTask->cancelled = true;
    m_videoFrameTask.reset();
    m_pendingVideoPath.reset();
}

bool PendingVideoLoad::accepts(const Task &task, const QString &path) const
{
    return !task.cancelled && m_pendingVideoPath == path;
}
