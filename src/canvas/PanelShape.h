#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// The rounded rectangle every panel, button and frame is cut to. The
// continuous corner curve is drawn as a circular rounded rectangle of the
// same radius, at most half the shorter side (a capsule beyond that).
namespace PanelShape {

QPainterPath path(const QRectF &rect, qreal radius);
// Whether `point` lies inside the shape (a point in a cut-off corner does not).
bool contains(const QRectF &rect, qreal radius, const QPointF &point);
// Strokes the shape's outline with the painter's pen, as drawPath(path())
// would: in short pieces along its edges, each stroking just the line or
// corner arc that passes through it, so that no part of a long line is
// handed to Qt's thread pool (see PaintBands::paintEdges).
void strokeOutline(QPainter &painter, const QRectF &rect, qreal radius);

} // namespace PanelShape
