/*
 * Provides the overlays' easing curve, a critically damped spring scaled to end at 1, and a helper
 * that either restarts a value animation on that curve or jumps straight to the end value.
 */
#include "overlays/SmoothSpring.h"

#include <QSignalBlocker>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

qreal response(qreal progress)
{
    const qreal wt = 2 * std::numbers::pi * progress;
    return 1 - (1 + wt) * std::exp(-wt);
}

qreal normalisedResponse(qreal progress)
{
    // response(1) is 1 - (1 + 2π)·e^(-2π), about 0.986. It is computed once, and dividing by it
    // makes progress 1 map to exactly 1.
    static const qreal end = response(1);
    return response(progress) / end;
}

} // namespace

QEasingCurve SmoothSpring::curve()
{
    QEasingCurve curve;
    curve.setCustomType(normalisedResponse);
    return curve;
}

void SmoothSpring::animate(QVariantAnimation *animation, qreal from, qreal to, int msecs,
                           const std::function<void(qreal)> &apply)
{
    {
        // Reconfiguring a stopped animation re-evaluates its value at the old
        // time and would report a stale value; only start() reports.
        const QSignalBlocker quiet(animation);
        animation->stop();
        if (msecs > 0) {
            animation->setEasingCurve(curve());
            animation->setDuration(msecs);
            animation->setStartValue(from);
            animation->setEndValue(to);
        }
    }
    // A zero or negative duration never starts the animation, so no valueChanged arrives; apply
    // delivers the end value instead.
    if (msecs <= 0) {
        apply(to);
        return;
    }
    animation->start();
}
