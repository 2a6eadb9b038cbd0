#pragma once

#include "capture/CaptureError.h"
#include "capture/SystemCaptureResult.h"
#include "model/CaptureMode.h"

#include <QRect>
#include <QString>

#include <variant>

class ScreenGrabber;
class ScreenInfo;
class SystemScreenshotTool;

// One planned system capture, built on the main thread and then performed on
// a worker thread: the mode, where its file goes, and for full screen and
// timer the screen to take.
struct SystemCaptureRequest
{
    using Outcome = std::variant<SystemCaptureResult, CaptureFailure>;

    CaptureMode mode = CaptureMode::area;
    // The capture folder, and the file's name there without "-N" and ".png".
    QString folder;
    QString baseName;
    // For full screen and timer: the screen under the pointer.
    bool wholeScreen = false;
    QString screenName;
    QRect screenGeometry; // device pixels

    // Aims a whole-screen request at the screen under the pointer, else the
    // main screen, else the first; without any screen it stays unaimed.
    // Main thread (screenInfo may be null).
    void aimAtPointerScreen(const ScreenInfo *screenInfo);

    // Takes the capture: a whole screen through the grabber first, else (and
    // when that fails) through the screenshot program, which writes a work
    // file that is then read back. The picture gets its name in `folder`
    // only once its file is whole (the first of baseName, baseName-2, … that
    // is free); a failure leaves no file. Runs on a worker thread; grabber
    // and tool may be null.
    Outcome perform(ScreenGrabber *grabber, SystemScreenshotTool *tool) const;
};
