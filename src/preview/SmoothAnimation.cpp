/*
 * Defines the smooth easing curve as a critically damped step scaled so that progress 1 maps
 * exactly to 1. It also provides a helper that restarts a QVariantAnimation with this curve.
 */
#include "preview/SmoothAnimation.h"

#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace SmoothAnimation {
namespace {

qreal criticallyDamped(qreal t)
{
    const qreal w = 2 * std::numbers::pi * t;
    // Unscaled, the step reaches only about 0.986 at t = 1, because (1 + 2π)·e^(-2π) ≈ 0.0136.
    return 1 - (1 + w) * std::exp(-w);
}

qreal normalised(qreal t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // Dividing by the value at 1 makes the end exact. Example: t = 0.5 gives 1 − (1 + π)e^(−π) ≈
    // 0.821, and 0.821 / 0.986 ≈ 0.832.
    return criticallyDamped(t) / criticallyDamped(1);
}

} // namespace

qreal value(qreal t)
{
    return normalised(t);
}

QEasingCurve curve()
{
    QEasingCurve curve;
    curve.setCustomType(&normalised);
    return curve;
}

void start(QVariantAnimation *animation, qreal from, qreal to, int durationMs)
{
    // Stopping first lets a running animation be retargeted from the given start value instead of
    // continuing on its old settings.
    animation->stop();
    animation->setEasingCurve(curve());
    animation->setDuration(durationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

} // namespace SmoothAnimation
