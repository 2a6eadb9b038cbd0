/*
 * Runs a timed capture as a chain of scheduler callbacks. start schedules the first tick; each
 * tick shows the count and schedules the next one a second later. After 1, closeBadge schedules
 * handOver 180 ms later. m_ticket holds the one pending callback, so cancel can drop it. end
 * records the final state and schedules the object's deletion.
 */
#include "capture/TimerCountdown.h"

#include "capture/CaptureStore.h"
#include "capture/TimerCountdownOverlay.h"

TimerCountdown::TimerCountdown(int length, CaptureStore *store, TimerCountdownOverlay *badge, Scheduler *scheduler)
    : m_length(length), m_store(store), m_badge(badge), m_scheduler(scheduler)
{
}

void TimerCountdown::start()
{
    // Only an idle countdown starts; repeated calls and calls after cancel do nothing.
    if (m_state != State::idle)
        return;
    m_state = State::counting;
    m_ticket = m_scheduler->nextTurn(this, [this] { tick(m_length); });
}

void TimerCountdown::cancel()
{
    if (m_state == State::handedOver || m_state == State::cancelled)
        return;
    m_scheduler->cancel(m_ticket);
    end(State::cancelled);
}

void TimerCountdown::tick(int count)
{
    if (m_badge)
        m_badge->update(count);
    if (m_store)
        m_store->setStatus(QStringLiteral("Timer capture starts in %1...").arg(count));
    // Example: length 3 shows 3, 2 and 1, and the badge closes one second after 1 is shown.
    m_ticket = m_scheduler->after(1000, this, [this, count] {
        if (count > 1)
            tick(count - 1);
        else
            closeBadge();
    });
}

void TimerCountdown::closeBadge()
{
    m_state = State::closing;
    if (m_badge)
        m_badge->close();
    // Forget the badge only while it is still the store's: a newer timer's
    // badge is never dropped by an older countdown.
    if (m_store && m_store->m_countdownOverlayController == m_badge) {
        if (TimerCountdownOverlay *badge = m_store->m_countdownOverlayController)
            badge->deleteLater();
        m_store->m_countdownOverlayController = nullptr;
    }
    m_ticket = m_scheduler->after(180, this, [this] { handOver(); });
}

void TimerCountdown::handOver()
{
    // The state is already handedOver (isUnderWay false) by the time the store is called.
    end(State::handedOver);
    if (m_store) {
        m_store->startSystemCapture(CaptureMode::timer, true);
        m_store->updateIsCapturing();
    }
}

void TimerCountdown::end(State state)
{
    m_state = state;
    deleteLater();
}
