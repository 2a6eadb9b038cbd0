/*
 * Builds the notch outline as one closed path: a plain rounded rectangle while the shoulder depth
 * is zero or below, otherwise the inset body traced from the top-left corner with cubic shoulders
 * and quadratic lower corners; interpolated() blends both parameters linearly.
 */
#include "preview/DynamicNotchShape.h"

#include "preview/DynamicNotchOverlayGeometry.h"

#include <algorithm>

qreal DynamicNotchShape::shoulderSize(const QRectF &rect) const
{
    const qreal inset = DynamicNotchOverlayGeometry::expandedBodyInset(rect.width());
    // Width 500, height 212, depth 36: inset is min(max(50, 38), 64) = 50, so the result is
    // min(36, 37, 50.88) = 36.
    return std::min({shoulderDepth, inset * 0.74, rect.height() * 0.24});
}

QPainterPath DynamicNotchShape::path(const QRectF &rect) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (shoulderDepth <= 0) {
        // Continuous corners become plain circular ones here.
        const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
        path.addRoundedRect(rect, r, r);
        return path;
    }
    const qreal minX = rect.left();
    const qreal maxX = rect.right();
    const qreal minY = rect.top();
    const qreal maxY = rect.bottom();
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    const qreal inset = DynamicNotchOverlayGeometry::expandedBodyInset(rect.width());
    const qreal left = minX + inset;
    const qreal right = maxX - inset;
    const qreal s = shoulderSize(rect);
    const qreal k = shoulderCurveFactor;

    path.moveTo(minX, minY);
    path.lineTo(maxX, minY);
    path.lineTo(right + s, minY);
    // Both control points lie s × k from the curve's ends, bending it from the top edge down onto
    // the body's side; s 36 puts them 16.56 in.
    path.cubicTo(right + s * k, minY, right, minY + s * k, right, minY + s);
    path.lineTo(right, maxY - r);
    path.quadTo(right, maxY, right - r, maxY);
    path.lineTo(left + r, maxY);
    path.quadTo(left, maxY, left, maxY - r);
    path.lineTo(left, minY + s);
    path.cubicTo(left, minY + s * k, left - s * k, minY, left - s, minY);
    path.lineTo(minX, minY);
    path.closeSubpath();
    return path;
}

DynamicNotchShape DynamicNotchShape::interpolated(const DynamicNotchShape &from, const DynamicNotchShape &to, qreal t)
{
    // t is not clamped, so values outside 0 … 1 extrapolate.
    return DynamicNotchShape{from.radius + (to.radius - from.radius) * t,
                             from.shoulderDepth + (to.shoulderDepth - from.shoulderDepth) * t};
}
