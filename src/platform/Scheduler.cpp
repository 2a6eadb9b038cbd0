/*
 * Each task gets a heap-held Pending with its own single-shot precise timer, filed under a ticket
 * counting up from 1. Firing and cancel both take the entry out of m_pending first, so a ticket
 * acts at most once, and both delete the Pending on a queued call; the destructor deletes whatever
 * is still filed.
 */
#include "platform/Scheduler.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

struct QtScheduler::Pending
{
    QTimer timer;
    QPointer<QObject> guard;
    bool guarded = false;
    Task fn;
};

QtScheduler::QtScheduler(QObject *parent) : QObject(parent) {}

QtScheduler::~QtScheduler()
{
    qDeleteAll(m_pending);
}

Scheduler::Ticket QtScheduler::nextTurn(QObject *guard, Task fn)
{
    return after(0, guard, std::move(fn));
}

Scheduler::Ticket QtScheduler::after(int msecs, QObject *guard, Task fn)
{
    const Ticket ticket = m_nextTicket++;
    auto *pending = new Pending;
    pending->guard = guard;
    // A null guard runs unconditionally; guarded keeps that case apart from a guard that was given
    // and has since been destroyed.
    pending->guarded = guard != nullptr;
    pending->fn = std::move(fn);
    pending->timer.setSingleShot(true);
    pending->timer.setTimerType(Qt::PreciseTimer);
    connect(&pending->timer, &QTimer::timeout, this, [this, ticket] {
        Pending *due = m_pending.take(ticket);
        if (!due)
            return;
        const bool alive = !due->guarded || !due->guard.isNull();
        Task task = std::move(due->fn);
        // The timer is still emitting: delete it once control is back in the loop.
        due->timer.disconnect();
        QMetaObject::invokeMethod(this, [due] { delete due; }, Qt::QueuedConnection);
        if (alive && task)
            task();
    });
    m_pending.insert(ticket, pending);
    pending->timer.start(qMax(0, msecs));
    return ticket;
}

void QtScheduler::cancel(Ticket ticket)
{
    if (Pending *pending = m_pending.take(ticket)) {
        pending->timer.stop();
        pending->timer.disconnect();
        QMetaObject::invokeMethod(this, [pending] { delete pending; }, Qt::QueuedConnection);
    }
}
