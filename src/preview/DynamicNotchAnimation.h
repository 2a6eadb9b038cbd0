#pragma once

#include <QEasingCurve>

// The two timing curves of the notch panels: opening grows the pill into the
// body, closing shrinks it back. A closing notch controller finishes closing
// its window closeDuration after the close began.
//
// Use: views animate a flag change to true with open() and to false with
// close() (curve() picks by the new value); controllers schedule their
// finishing step closeDuration milliseconds after they start closing.
namespace DynamicNotchAnimation {

struct Timing
{
    QEasingCurve curve;
    int durationMs = 0;
};

// Cubic Bézier (0.45, 0)-(0.2, 1), 0.36 s.
const Timing &open();
// Cubic Bézier (0.4, 0)-(0.2, 1), 0.28 s.
const Timing &close();
// open() for a change to true, close() for a change to false.
inline const Timing &forChangeTo(bool value) { return value ? open() : close(); }

inline constexpr int closeDurationMs = 280;

} // namespace DynamicNotchAnimation
