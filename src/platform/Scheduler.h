#pragma once

#include <QHash>
#include <QObject>
#include <QtGlobal>

#include <functional>

// Runs work on a later turn of the main loop, now or after a delay. Every task
// names a guard object: when the guard is destroyed before the task is due,
// the task is dropped (a weak capture of its owner). Tasks run on the main
// thread, in the order they fall due; tasks due at the same moment run in the
// order they were scheduled.
class Scheduler
{
public:
    using Task = std::function<void()>;
    using Ticket = quint64;

    virtual ~Scheduler() = default;

    // Runs fn on the next turn of the main loop.
    virtual Ticket nextTurn(QObject *guard, Task fn) = 0;
    // Runs fn once msecs milliseconds have passed (0 behaves as nextTurn).
    virtual Ticket after(int msecs, QObject *guard, Task fn) = 0;
    // Drops a task that has not run yet; unknown or finished tickets are ignored.
    virtual void cancel(Ticket ticket) = 0;
};

// The real scheduler: single-shot timers on the calling thread's event loop.
class QtScheduler : public QObject, public Scheduler
{
    Q_OBJECT

public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    Ticket nextTurn(QObject *guard, Task fn) override;
    Ticket after(int msecs, QObject *guard, Task fn) override;
    void cancel(Ticket ticket) override;

private:
    struct Pending;
    QHash<Ticket, Pending *> m_pending;
    Ticket m_nextTicket = 1;
};
