#pragma once

#include "model/AnnotationElement.h"
#include "model/AnnotationResizeHandle.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where things lie on the annotation canvas. Canvas points have their origin
// at the canvas's top-left corner, y downward; `imageRect` is where the
// capture is drawn. Unit rectangles are fractions of the capture.
namespace CanvasGeometry {

// The side of the smallest rectangle a drag gives, in units of the capture.
constexpr qreal kMinimumUnitSide = 0.035;
// Hit areas are at least this wide and high (points), centred on the element.
constexpr qreal kMinimumHitSide = 28;
// A resize handle takes presses within this distance of its corner (points).
constexpr qreal kHandleReach = 15;

// The capture of `imageSize` fitted into a canvas of `canvasSize`, centred
// (an image less than 1 high counts as 1 high). No rounding.
QRectF fittedRect(const QSizeF &imageSize, const QSizeF &canvasSize);
// `point` moved into `rect` (edges included).
QPointF clamp(const QPointF &point, const QRectF &rect);
// The unit rectangle between two canvas points, both pulled onto the image
// first, with the minimum side (cut at the right and bottom edges).
QRectF normalizedRect(const QPointF &from, const QPointF &to, const QRectF &imageRect);
// A unit rectangle mapped into a rectangle of points (no clamping, size made
// positive).
QRectF rectInImage(const QRectF &unit, const QRectF &imageRect);
// The magnifier's pop-out for a unit source rectangle at `zoom`, as a unit
// rectangle (not clamped).
QRectF magnifierUnitPopoutRect(const QRectF &unitSource, const QRectF &imageRect, qreal zoom);

// The rectangle an element is grabbed, outlined and resized by: its pop-out
// when it is a magnifier with one, else its rect; in canvas points.
QRectF interactionRect(const AnnotationElement &element, const QRectF &imageRect);
// The element's hit area: its interaction rectangle grown to at least
// kMinimumHitSide a side around its centre.
QRectF hitArea(const AnnotationElement &element, const QRectF &imageRect);
// The centre of a resize handle on `rect` (y downward).
QPointF handlePosition(const QRectF &rect, AnnotationResizeHandle handle);

// A canvas point shown scaled by `zoom` about the centre of a widget of
// `widgetSize` (canvasPoint) and the widget point it is shown at (widgetPoint).
QPointF canvasPoint(const QPointF &widgetPoint, const QSizeF &widgetSize, qreal zoom);
QPointF widgetPoint(const QPointF &canvasPoint, const QSizeF &widgetSize, qreal zoom);
// The widget rectangle a rectangle of canvas points is shown in.
QRectF widgetRect(const QRectF &canvasRect, const QSizeF &widgetSize, qreal zoom);

} // namespace CanvasGeometry
