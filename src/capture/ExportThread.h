#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// The thread the store's exports run on, away from the windows: rendering
// the finished picture, encoding it and writing the file. One piece of work
// at a time, in the order they were asked, so two saves of one name end in
// the order they were made and their outcomes come back in that order too.
// Whatever the work reads is handed to it by value (pictures are shared
// copies); it never touches the store or a widget.
//
// Destroying the thread waits for the work under way and queued, so a file
// the user asked for is complete when the program quits; outcomes that come
// after their receiver has gone are dropped.
class ExportThread
{
public:
    ExportThread();
    ~ExportThread();

    ExportThread(const ExportThread &) = delete;
    ExportThread &operator=(const ExportThread &) = delete;

    // Queues `work`; its result, for later work to read.
    template <class Work>
    auto start(Work work) -> QFuture<decltype(work())>
    {
        return QtConcurrent::run(&m_pool, std::move(work));
    }

    // Queues `work`, then calls `done` with its result on `receiver`'s
    // thread (through its event loop), unless `receiver` has gone by then.
    template <class Work, class Done>
    void run(QObject *receiver, Work work, Done done)
    {
        using Result = decltype(work());
        auto *watcher = new QFutureWatcher<Result>(receiver);
        QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                         [watcher, done = std::move(done)]() mutable {
                             watcher->deleteLater();
                             done(watcher->result());
                         });
        watcher->setFuture(start(std::move(work)));
    }

private:
    QThreadPool m_pool;
};
