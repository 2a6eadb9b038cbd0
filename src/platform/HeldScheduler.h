#pragma once

#include "platform/Scheduler.h"

#include <QHash>
#include <QList>
#include <QPointer>

// A scheduler in front of another one that holds every task scheduled
// through it until release(); from then on it passes everything through.
// At start the program's stores schedule their start-up work (hot keys,
// account, update check, clipboard, permission probe) for the next turn of
// the loop: through this scheduler that work waits until the first window
// has been painted, instead of delaying its first frame. Held tasks keep
// their order, delays (counted from the release) and guards, and can be
// cancelled. Main thread only.
class HeldScheduler : public Scheduler
{
public:
    // inner outlives this scheduler.
    explicit HeldScheduler(Scheduler *inner);

    Ticket nextTurn(QObject *guard, Task fn) override;
    Ticket after(int msecs, QObject *guard, Task fn) override;
    void cancel(Ticket ticket) override;

    // Hands every held task to the inner scheduler, in the order they were
    // scheduled. Later calls do nothing.
    void release();
    bool isReleased() const { return m_released; }

private:
    struct Held
    {
        Ticket ticket;
        int msecs;
        QPointer<QObject> guard;
        bool guarded;
        Task fn;
    };

    Scheduler *m_inner;
    bool m_released = false;
    // Tickets of held tasks lie far above the inner scheduler's own.
    Ticket m_nextHeld = Ticket(1) << 62;
    QList<Held> m_held;
    // Held tickets handed over, to the inner scheduler's tickets for them.
    QHash<Ticket, Ticket> m_handedOver;
};
