#include "capture/PanelOpeningGate.h"

PanelOpeningGate::PanelOpeningGate(Scheduler *scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler)
{
}

PanelOpeningGate::~PanelOpeningGate()
{
    if (m_turn)
        m_scheduler->cancel(m_turn);
}

PanelOpeningGate::Holding::~Holding()
{
    if (m_gate)
        m_gate->release();
}

PanelOpeningGate::Hold PanelOpeningGate::hold()
{
    ++m_holds;
    return std::make_shared<const Holding>(this);
}

void PanelOpeningGate::release()
{
    if (m_holds == 0 || --m_holds > 0)
        return;
    scheduleOpenings();
}

void PanelOpeningGate::scheduleOpenings()
{
    if (isHeld() || m_waiting.isEmpty() || m_turn)
        return;
    // Not inside the code that ended the hold (the end of a capture, deep
    // in the store): on the next turn.
    m_turn = m_scheduler->nextTurn(this, [this] {
        m_turn = 0;
        openWaiting();
    });
}

void PanelOpeningGate::open(QObject *guard, std::function<void()> opening)
{
    if (!opening)
        return;
    if (!isHeld() && m_waiting.isEmpty()) {
        opening();
        return;
    }
    m_waiting.append(Waiting{guard, guard != nullptr, std::move(opening)});
    scheduleOpenings();
}

void PanelOpeningGate::openWaiting()
{
    // An opening may start a capture (a hold again): the rest wait for it.
    while (!isHeld() && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        if (next.guarded && next.guard.isNull())
            continue;
        next.opening();
    }
}
