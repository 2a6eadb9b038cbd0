/*
 * Builds the notch's open and close timings, each a single cubic Bézier segment from (0, 0) to (1,
 * 1) paired with its duration, constructed once and then returned by reference.
 */
#include "preview/DynamicNotchAnimation.h"

#include <QPointF>

namespace DynamicNotchAnimation {
namespace {

Timing bezier(qreal x1, qreal y1, qreal x2, qreal y2, int durationMs)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return Timing{curve, durationMs};
}

} // namespace

// Built once, on first use (thread-safe static initialisation).
const Timing &open()
{
    static const Timing timing = bezier(0.45, 0, 0.2, 1, 360);
    return timing;
}

const Timing &close()
{
    static const Timing timing = bezier(0.4, 0, 0.2, 1, closeDurationMs);
    return timing;
}

} // namespace DynamicNotchAnimation
