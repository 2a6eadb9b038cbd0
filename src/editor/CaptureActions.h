#pragma once

#include "model/CaptureMode.h"

// The capture requests the editor's controls make. The coordinator
// (VelmoraxServices) implements them: it decides between a real and a
// simulated capture and reports outcomes in the capture store's status.
class CaptureActions
{
public:
    virtual ~CaptureActions() = default;

    // A capture of `mode` (the timer mode counts down the store's timerDuration).
    virtual void capture(CaptureMode mode) = 0;
    // A simulated area capture that goes the whole road of a capture.
    virtual void simulateLocalCapture() = 0;
    // Toggles the capture-history overlay, after one simulated capture when
    // the history is empty.
    virtual void simulateLocalHistoryPopup() = 0;
};
