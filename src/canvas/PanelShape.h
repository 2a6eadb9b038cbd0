#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The rounded rectangle every panel, button and frame is cut to. The
// continuous corner curve is drawn as a circular rounded rectangle of the
// same radius; each radius is limited to half its own side.
namespace PanelShape {

QPainterPath path(const QRectF &rect, qreal radius);
// Whether `point` lies inside the shape (a point in a cut-off corner does not).
bool contains(const QRectF &rect, qreal radius, const QPointF &point);

} // namespace PanelShape
