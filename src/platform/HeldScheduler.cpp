#include "platform/HeldScheduler.h"

#include <algorithm>

HeldScheduler::HeldScheduler(Scheduler *inner)
    : m_inner(inner)
{
}

Scheduler::Ticket HeldScheduler::nextTurn(QObject *guard, Task fn)
{
    return after(0, guard, std::move(fn));
}

Scheduler::Ticket HeldScheduler::after(int msecs, QObject *guard, Task fn)
{
    if (m_released)
        return m_inner->after(msecs, guard, std::move(fn));
    const Ticket ticket = m_nextHeld++;
    m_held.append({ticket, msecs, QPointer<QObject>(guard), guard != nullptr, std::move(fn)});
    return ticket;
}

void HeldScheduler::cancel(Ticket ticket)
{
    const auto held = std::find_if(m_held.begin(), m_held.end(), [ticket](const Held &h) { return h.ticket == ticket; });
    if (held != m_held.end()) {
        m_held.erase(held);
        return;
    }
    if (const auto handed = m_handedOver.constFind(ticket); handed != m_handedOver.constEnd()) {
        m_inner->cancel(*handed);
        m_handedOver.erase(handed);
        return;
    }
    m_inner->cancel(ticket);
}

void HeldScheduler::release()
{
    if (m_released)
        return;
    m_released = true;
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &task : held) {
        // A guard gone while the task was held drops it, as it would have
        // been dropped when due.
        if (task.guarded && !task.guard)
            continue;
        const Ticket ticket = task.ticket;
        QObject *guard = task.guarded ? task.guard.data() : nullptr;
        m_handedOver.insert(ticket, m_inner->after(task.msecs, guard, [this, ticket, fn = task.fn] {
                                m_handedOver.remove(ticket);
                                fn();
                            }));
    }
}
