#pragma once

#include "DesktopRig.h"
#include "DesktopX.h"

#include <QPoint>
#include <QString>

#include <vector>

namespace desk {

// How long a started program's window took to appear and to be painted whole.
struct Painted
{
    xcb_window_t window = XCB_NONE;
    qint64 startNs = 0;
    double mapMs = 0;   // start to the map of the window
    double paintMs = 0; // start to the end of the drawing that made what it shows at last
    std::vector<double> stateMs; // start to each burst that drew a picture unlike the one before
};

// Starts `process` and follows its window titled `title` until nothing was
// drawn into it for `quietMs`. After each burst of drawing the window's
// pixels are grabbed; the paint time is the end of the burst that first drew
// what the window shows at the end (a grab differing in under 0.1% of the
// pixels, a blinking text cursor, counts as the same).
Painted startAndPaint(DesktopX &x, Launched &process, const QString &title, int quietMs = 2000);

// Drags with the left button from `from` out to from + reach and back in
// 2 s, one motion event every 8 ms at an even pace. Returns the intervals
// from the press through each frame drawn into `window` (a burst of drawing
// with gaps under 3 ms) to the release; `framesPerSecond` gets the rate.
std::vector<double> dragFrames(DesktopX &x, xcb_window_t window, QPoint from, QPoint reach, double *framesPerSecond);

} // namespace desk
