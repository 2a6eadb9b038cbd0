#pragma once

#include <QHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class AccountDatabase;

// A few threads that do the server's database work, each with a connection
// of its own to the database file (SQLite in WAL mode lets them read side by
// side). Jobs are queued per lane (a user, a caller address): a lane runs one
// job at a time and the lanes take turns, so one user's long list never keeps
// the workers from another user's small request.
class DatabaseWorkers
{
public:
    using Job = std::function<void(AccountDatabase &)>;

    // Starts threads workers on the database at path (which must exist).
    DatabaseWorkers(QString path, int threads);
    // Jobs not started yet are dropped; running ones finish first.
    ~DatabaseWorkers();

    DatabaseWorkers(const DatabaseWorkers &) = delete;
    DatabaseWorkers &operator=(const DatabaseWorkers &) = delete;

    // Runs job on a worker thread, after the jobs queued before it on lane.
    void submit(const QString &lane, Job job);

private:
    struct Lane
    {
        std::deque<Job> jobs;
        bool running = false;
    };

    void work();

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QHash<QString, Lane> m_lanes;
    std::deque<QString> m_ready; // lanes with a job and none running, in turn order
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
