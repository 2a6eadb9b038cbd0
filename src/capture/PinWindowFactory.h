#pragma once

#include "render/Picture.h"

#include <functional>
#include <memory>

// A window that shows one pinned image above other windows, as the capture
// store keeps it (the window itself lives in a widget layer above). When the
// user closes it, it runs the onClose given at its making; its owner then
// deletes it on a later turn, never inside onClose.
class PinWindow
{
public:
    virtual ~PinWindow() = default;
    // Shows the window, raises it and gives it the keyboard focus.
    virtual void present() = 0;
};

// Makes the pin windows; the composition root gives the store the real one,
// tests a recorder.
class PinWindowFactory
{
public:
    virtual ~PinWindowFactory() = default;
    // A new window for `image`, not shown yet; onClose runs each time the
    // user closes it (not when it is hidden with the program's windows).
    virtual std::unique_ptr<PinWindow> makePinWindow(const Picture &image, std::function<void()> onClose) = 0;
};
