#pragma once

#include "platform/ScreenCaptureAccess.h"

#include <QList>
#include <QPointer>

// Access answered by the test; probes wait until the test completes them, in
// any order.
class FakeScreenCaptureAccess : public ScreenCaptureAccess
{
public:
    bool preflightAnswer = false;
    bool requestAnswer = false;
    int preflightCalls = 0;
    int requestCalls = 0;
    int probeCalls = 0;

    bool preflight() override
    {
        ++preflightCalls;
        return preflightAnswer;
    }
    bool request() override
    {
        ++requestCalls;
        return requestAnswer;
    }
    void probe(QObject *context, ProbeDone done) override
    {
        ++probeCalls;
        m_probes.append({QPointer<QObject>(context), context != nullptr, std::move(done)});
    }

    int pendingProbes() const { return int(m_probes.size()); }
    // Answers the oldest waiting probe (or the one at index) with displayCount.
    void completeProbe(int displayCount, int index = 0) { finish(index, {displayCount, false}); }
    // Fails the oldest waiting probe (or the one at index).
    void failProbe(int index = 0) { finish(index, {0, true}); }

private:
    void finish(int index, ScreenCaptureProbeOutcome outcome)
    {
        Probe probe = m_probes.takeAt(index);
        if (probe.guarded && !probe.context)
            return;
        if (probe.done)
            probe.done(outcome);
    }

    struct Probe
    {
        QPointer<QObject> context;
        bool guarded = false;
        ProbeDone done;
    };
    QList<Probe> m_probes;
};
