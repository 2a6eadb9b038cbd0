#include "overlays/SmoothSpring.h"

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
    animation->stop();
    if (msecs <= 0) {
        apply(to);
        return;
    }
    animation->setEasingCurve(curve());
    animation->setDuration(msecs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}
