#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

class CaptureStore;
class TimerCountdownOverlay;

// One timed capture's countdown: a tick per second from the length down to 1
// (badge and status), then the badge closes, 180 ms later the system capture
// is requested. It holds the store and the badge weakly: without the store it
// skips the status, the badge field and the hand-over; without the badge,
// the badge calls. It deletes itself once it has ended or been cancelled.
class TimerCountdown : public QObject
{
    Q_OBJECT

public:
    enum class State {
        idle,       // not started
        counting,   // ticks under way
        closing,    // badge closed, 180 ms pause before the hand-over
        handedOver, // the system capture was requested
        cancelled,
    };

    TimerCountdown(int length, CaptureStore *store, TimerCountdownOverlay *badge, Scheduler *scheduler);

    // The first tick comes on the next turn of the main loop.
    void start();
    // Stops at once; nothing more touches the badge, the status or the store.
    void cancel();

    State state() const { return m_state; }
    int length() const { return m_length; }
    // Counting or closing: the timed capture is still to come.
    bool isUnderWay() const { return m_state == State::counting || m_state == State::closing; }

private:
    void tick(int count);
    void closeBadge();
    void handOver();
    void end(State state);

    int m_length;
    QPointer<CaptureStore> m_store;
    QPointer<TimerCountdownOverlay> m_badge;
    Scheduler *m_scheduler;
    Scheduler::Ticket m_ticket = 0;
    State m_state = State::idle;
};
