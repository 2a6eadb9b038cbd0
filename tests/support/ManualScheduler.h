#pragma once

#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>

#include <algorithm>

// A scheduler whose clock only moves when a test moves it. Nothing runs on its
// own: runNextTurn() runs what is due now, advance(ms) moves the clock and runs
// every task that falls due on the way (in due order, then scheduling order),
// including tasks those tasks schedule.
class ManualScheduler : public Scheduler
{
public:
    Ticket nextTurn(QObject *guard, Task fn) override { return after(0, guard, std::move(fn)); }

    Ticket after(int msecs, QObject *guard, Task fn) override
    {
        Entry entry;
        entry.ticket = m_nextTicket++;
        entry.due = m_now + qMax(0, msecs);
        entry.guard = guard;
        entry.guarded = guard != nullptr;
        entry.fn = std::move(fn);
        entry.delay = msecs;
        m_entries.append(std::move(entry));
        return m_entries.last().ticket;
    }

    void cancel(Ticket ticket) override
    {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [ticket](const Entry &e) { return e.ticket == ticket; }),
                        m_entries.end());
    }

    // Runs every task due at the current time (also those scheduled meanwhile
    // for "now"). Returns how many ran.
    int runNextTurn() { return advance(0); }

    // Moves the clock forward by msecs, running tasks as they fall due.
    int advance(qint64 msecs)
    {
        const qint64 target = m_now + qMax<qint64>(0, msecs);
        int ran = 0;
        for (;;) {
            auto next = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->due <= target && (next == m_entries.end() || it->due < next->due))
                    next = it;
            }
            if (next == m_entries.end())
                break;
            Entry entry = std::move(*next);
            m_entries.erase(next);
            m_now = qMax(m_now, entry.due);
            if (entry.guarded && entry.guard.isNull())
                continue;
            ++ran;
            if (entry.fn)
                entry.fn();
        }
        m_now = target;
        return ran;
    }

    // Runs everything, however far ahead it is scheduled (bounded, so a task
    // that keeps rescheduling itself cannot hang a test).
    int runAll(int maxSteps = 10000)
    {
        int ran = 0;
        for (int step = 0; step < maxSteps && !m_entries.isEmpty(); ++step) {
            qint64 earliest = m_entries.first().due;
            for (const Entry &e : std::as_const(m_entries))
                earliest = qMin(earliest, e.due);
            ran += advance(earliest - m_now);
        }
        return ran;
    }

    qint64 now() const { return m_now; }
    int pendingCount() const { return int(m_entries.size()); }
    // The delays (as asked for) of the tasks still waiting, in scheduling order.
    QList<int> pendingDelays() const
    {
        QList<int> delays;
        for (const Entry &e : m_entries)
            delays.append(e.delay);
        return delays;
    }

private:
    struct Entry
    {
        Ticket ticket = 0;
        qint64 due = 0;
        int delay = 0;
        QPointer<QObject> guard;
        bool guarded = false;
        Task fn;
    };
    QList<Entry> m_entries;
    qint64 m_now = 0;
    Ticket m_nextTicket = 1;
};
