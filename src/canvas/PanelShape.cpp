#include "canvas/PanelShape.h"

#include <cmath>

namespace PanelShape {

QPainterPath path(const QRectF &rect, qreal radius)
{
    QPainterPath shape;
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
