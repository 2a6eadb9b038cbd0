#include "canvas/PanelShape.h"

#include <algorithm>
#include <cmath>

namespace PanelShape {

QPainterPath path(const QRectF &rect, qreal radius)
{
    QPainterPath shape;
    // A radius over half the shorter side gives a capsule (round ends), not
    // the elliptic corners QPainterPath would make of it.
    radius = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    if (std::isfinite(radius) && radius > 0)
        shape.addRoundedRect(rect, radius, radius);
    else
        shape.addRect(rect);
    return shape;
}

bool contains(const QRectF &rect, qreal radius, const QPointF &point)
{
    // Half-open on the right and bottom edges, like a widget's pixels.
    if (point.x() < rect.left() || point.y() < rect.top() || point.x() >= rect.right()
        || point.y() >= rect.bottom())
        return false;
    return path(rect, radius).contains(point);
}

} // namespace PanelShape
