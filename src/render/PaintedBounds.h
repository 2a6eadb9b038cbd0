#pragma once

#include "model/AnnotationElement.h"
#include "render/AnnotationPainter.h"

#include <QRectF>
#include <QSizeF>

class QPaintDevice;

// Where the canvas's drawings put pixels: everything AnnotationPainter draws
// for an element (strokes and caps, arrow heads, text, soft edges, shadows,
// the magnifier's pop-out) and the selection's outline and handles lie inside
// these rectangles. A repaint of less than the whole canvas relies on them:
// a rectangle that is too small leaves stale pixels behind.
namespace PaintedBounds {

// The element drawn with `look` in a drawing space of `space` points shown
// at `deviceScale` device pixels per point; `device` measures text. Empty
// for tools that draw nothing.
QRectF annotation(const AnnotationElement &element, const QSizeF &space, const AnnotationLook &look,
                  qreal deviceScale, const QPaintDevice *device);

// The selection's outline and its handles around an interaction rectangle,
// shadows included (same units as `rect`).
QRectF selection(const QRectF &rect);
// How far the selection's drawings reach past the interaction rectangle:
// the outline's shadow plus, at the corners, the handles.
constexpr qreal kOutlineReach = 16;
constexpr qreal kOutlineReachBelow = 20;

} // namespace PaintedBounds
