/*
 * Runs queued jobs on a fixed set of threads, each with its own AccountDatabase connection.
 * submit() and work() share m_lanes and m_ready under m_mutex, and a lane's name is in m_ready
 * only while it has jobs and none of them is running.
 */
#include "DatabaseWorkers.h"

#include "AccountDatabase.h"

#include <QDebug>

DatabaseWorkers::DatabaseWorkers(QString path, int threads)
    : m_path(std::move(path))
{
    // At least one thread starts, even for a count of zero or less.
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

DatabaseWorkers::~DatabaseWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_ready.clear();
        m_lanes.clear();
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void DatabaseWorkers::submit(const QString &lane, Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        Lane &entry = m_lanes[lane];
        entry.jobs.push_back(std::move(job));
        // A lane that is already queued or running is not added again; work() requeues it when its
        // current job ends.
        if (!entry.running && entry.jobs.size() == 1)
            m_ready.push_back(lane);
    }
    m_wake.notify_one();
}

void DatabaseWorkers::work()
{
    // The connection belongs to this thread from its opening to its closing.
    AccountDatabase database;
    QString error;
    if (!database.openConnection(m_path, &error))
        qWarning("velmorax-account-server: a worker cannot open the database: %s", qPrintable(error));
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_ready.empty(); });
        if (m_stopping)
            return;
        const QString name = m_ready.front();
        m_ready.pop_front();
        Lane &lane = m_lanes[name];
        Job job = std::move(lane.jobs.front());
        lane.jobs.pop_front();
        lane.running = true;
        lock.unlock();
        job(database);
        job = nullptr;
        lock.lock();
        if (m_stopping)
            return;
        // Looked up again because submit() may have changed m_lanes while the lock was released.
        Lane &after = m_lanes[name];
        after.running = false;
        if (after.jobs.empty()) {
            m_lanes.remove(name);
        } else {
            // Goes to the back of the queue, so the other waiting lanes run first.
            m_ready.push_back(name);
            m_wake.notify_one();
        }
    }
}
