#pragma once

#include <QObject>

#include <functional>

// What one probe of the screens found: the screens that can be captured, or
// a failure (no access, or the display server refused the query).
struct ScreenCaptureProbeOutcome
{
    int displayCount = 0;
    bool failed = false;

    friend bool operator==(const ScreenCaptureProbeOutcome &, const ScreenCaptureProbeOutcome &) = default;
};

// Whether the program may read the screen. X11 has no grant to ask for:
// access is there exactly when a screen grab works. A Wayland session (where
// X grabs through XWayland miss every other program's windows) and any
// platform other than xcb have no access.
class ScreenCaptureAccess
{
public:
    using ProbeDone = std::function<void(ScreenCaptureProbeOutcome outcome)>;

    virtual ~ScreenCaptureAccess() = default;

    // Whether access is there now. Never prompts.
    virtual bool preflight() = 0;
    // Asks for access; on X11 the same as preflight() (there is nothing to grant).
    virtual bool request() = 0;
    // Lists the screens that can be captured and answers on a later turn of
    // the main loop, never inside probe() itself. The answer is dropped when
    // context is gone by then.
    virtual void probe(QObject *context, ProbeDone done) = 0;
};

class X11ScreenCaptureAccess : public ScreenCaptureAccess
{
public:
    bool preflight() override;
    bool request() override;
    // Fails where preflight() says no; otherwise lists Qt's screens (none
    // listed is an answer of its own, not a failure).
    void probe(QObject *context, ProbeDone done) override;

    // The session can be read with X grabs: the xcb platform, and not a
    // Wayland session seen through XWayland.
    static bool isX11Session();
};
