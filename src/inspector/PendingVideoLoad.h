#pragma once

#include <QString>

#include <memory>
#include <optional>

// The background video whose first frame is still being read: the column's
// own state, shared by the video section (which starts a load) and every
// background choice (which abandons it). Main thread only.
class PendingVideoLoad
{
public:
    // The running poster task. Cancelling it is only a request: the worker
    // reading the frame runs to its end, and the task drops the result.
    struct Task
    {
        bool cancelled = false;
    };

    const std::shared_ptr<Task> &videoFrameTask() const { return m_videoFrameTask; }
    const std::optional<QString> &pendingVideoPath() const { return m_pendingVideoPath; }

    // Starts tracking a load of `path`; returns its task.
    std::shared_ptr<Task> begin(const QString &path);
    // The load of `task` ended on its own (its result was applied).
    void finish();

    // Cancels the task if there is one, then forgets the task and the path,
    // so a load that completes anyway changes nothing.
    void cancelPendingVideoLoad();

    // Whether a result of `task` for `path` may still be applied.
    bool accepts(const Task &task, const QString &path) const;

private:
    std::shared_ptr<Task> m_videoFrameTask;
    std::optional<QString> m_pendingVideoPath;
};
