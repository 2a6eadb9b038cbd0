#pragma once

#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// Where the program's windows and panels open while a capture's picture is
// still to be taken. An opening asked for then (the history or the launcher
// from a hot key, the editor or Settings from the tray, a pin, a preview of
// an earlier capture that comes late) would be drawn into the picture, over
// what the user meant to capture: it waits, and opens once the picture has
// been taken or the capture has ended without one, in the order the openings
// were asked for, on a later turn of the main loop.
//
// Openings wait while a hold lives. A hold is a token: it ends when its
// last copy goes, however the work that took it ends (a grab that fails, a
// pick the user abandons, a completion that is dropped), so nothing waits
// for ever. Main thread only.
class PanelOpeningGate : public QObject
{
    Q_OBJECT

public:
    class Holding;
    using Hold = std::shared_ptr<const Holding>;

    // `scheduler` outlives the gate.
    explicit PanelOpeningGate(Scheduler *scheduler, QObject *parent = nullptr);
    ~PanelOpeningGate() override;

    // Openings wait while the returned hold, or a copy of it, lives.
    Hold hold();
    bool isHeld() const { return m_holds > 0; }
    // Runs `opening` at once when nothing holds openings back and none is
    // waiting; otherwise after those waiting, once every hold has ended. An
    // opening whose guard is destroyed first is dropped.
    void open(QObject *guard, std::function<void()> opening);
    // How many openings wait.
    int waitingCount() const { return int(m_waiting.size()); }

private:
    void release();
    void scheduleOpenings();
    void openWaiting();

    struct Waiting
    {
        QPointer<QObject> guard;
        bool guarded = false;
        std::function<void()> opening;
    };

    Scheduler *m_scheduler;
    int m_holds = 0;
    QList<Waiting> m_waiting;
    Scheduler::Ticket m_turn = 0;
};

// One hold of a PanelOpeningGate; it ends when it is destroyed.
class PanelOpeningGate::Holding
{
public:
    explicit Holding(PanelOpeningGate *gate) : m_gate(gate) {}
    ~Holding();
    Holding(const Holding &) = delete;
    Holding &operator=(const Holding &) = delete;

private:
    QPointer<PanelOpeningGate> m_gate;
};
