#pragma once

#include "platform/AppTerminator.h"

#include <QList>

#include <functional>

// Records the quits asked for; ends nothing. onTerminate, when set, runs at
// each request (for a test that follows the order of events).
class RecordingAppTerminator : public AppTerminator
{
public:
    qint64 processId() const override { return 0; }
    void terminateNow() override
    {
        quitAfterMs.append(0);
        if (onTerminate)
            onTerminate();
    }
    void terminateAfter(int milliseconds) override
    {
        quitAfterMs.append(milliseconds);
        if (onTerminate)
            onTerminate();
    }

    QList<int> quitAfterMs;
    std::function<void()> onTerminate;
};
