#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline of a notch shell: with shoulderDepth 0 a rounded rectangle of
// radius (the pill); with any positive depth the body, standing in from both
// sides by the body inset, its lower corners rounded by radius and its upper
// corners flaring outward along the top edge into concave shoulders. The
// stretches of the top edge outside the shoulders enclose no area, so the
// rest of the rectangle stays empty.
//
// Use: paint it (DynamicNotchShell) and give it to the panel as its input
// shape. Animations interpolate radius and shoulderDepth together
// (interpolated()); the form switches as soon as the depth leaves 0.
struct DynamicNotchShape
{
    qreal radius = 0;
    qreal shoulderDepth = 0;

    // Shoulder depth of an expanded shell.
    static constexpr qreal expandedShoulderDepth = 36;
    // Control-point factor of the shoulder curves.
    static constexpr qreal shoulderCurveFactor = 0.46;

    // The outline in rect, in drawing coordinates (y grows downward). Filled
    // with the non-zero winding rule.
    QPainterPath path(const QRectF &rect) const;
    // The shoulder size actually used in rect: min(depth, inset × 0.74, height × 0.24).
    qreal shoulderSize(const QRectF &rect) const;

    static DynamicNotchShape interpolated(const DynamicNotchShape &from, const DynamicNotchShape &to, qreal t);

    friend bool operator==(const DynamicNotchShape &, const DynamicNotchShape &) = default;
};
