#pragma once

#include "editor/CaptureActions.h"

#include <QStringList>

#include <functional>

// Records the capture requests of the editor's controls, in order:
// "capture Area", "capture Timer", "simulateLocalCapture", ...
class FakeCaptureActions : public CaptureActions
{
public:
    void capture(CaptureMode mode) override { record(QStringLiteral("capture ") + rawValue(mode)); }
    void simulateLocalCapture() override { record(QStringLiteral("simulateLocalCapture")); }
    void simulateLocalHistoryPopup() override { record(QStringLiteral("simulateLocalHistoryPopup")); }

    QStringList calls;
    // Runs at every request, after it was recorded (to look at state then).
    std::function<void(const QString &)> onCall;

private:
    void record(const QString &call)
    {
        calls.append(call);
        if (onCall)
            onCall(call);
    }
};
