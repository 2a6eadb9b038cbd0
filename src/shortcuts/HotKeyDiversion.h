#pragma once

#include "shortcuts/CaptureShortcut.h"

#include <functional>

// Hands presses of the program's own system-wide shortcuts to a key recorder
// instead of their actions. On X11 a grabbed combination goes to the grab,
// never to the focused window, so while the shortcuts pane records, a press
// of a registered combination would otherwise start its capture rather than
// reach the recorder. The hot-key manager asks deliver() before it runs an
// action. At most one receiver at a time. Main thread only.
class HotKeyDiversion
{
public:
    using Receiver = std::function<void(const CaptureShortcut &pressed)>;

    // From now on presses go to receiver (replacing an earlier one).
    void divert(Receiver receiver) { m_receiver = std::move(receiver); }
    // Presses run their actions again.
    void stop() { m_receiver = nullptr; }
    bool isDiverting() const { return bool(m_receiver); }

    // Gives the pressed combination to the receiver; false (nothing done)
    // when none is set.
    bool deliver(const CaptureShortcut &pressed)
    {
        if (!m_receiver)
            return false;
        // The receiver may stop the diversion while it runs.
        const Receiver receiver = m_receiver;
        receiver(pressed);
        return true;
    }

private:
    Receiver m_receiver;
};
