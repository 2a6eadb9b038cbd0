#pragma once

#include "render/Picture.h"

#include <memory>

// A window that shows one pinned image above other windows, as the capture
// store keeps it (the window itself lives in a widget layer above).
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
    // A new window for `image`, not shown yet.
    virtual std::unique_ptr<PinWindow> makePinWindow(const Picture &image) = 0;
};
