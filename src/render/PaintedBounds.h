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

// Where the element's pixels do not depend on its rectangle: the inside of
// a pixelation, a redaction or a soft blur patch, away from its edge, shows
// a layer kept in register with the capture, the same wherever the edge
// lies. When only the rectangle changes, what lies there stays as it was,
// and a repaint leaves it out: an area that is too large leaves stale
// pixels behind. Empty for every other tool (and for a blur with a hard
// edge).
QRectF steady(const AnnotationElement &element, const QSizeF &space, const AnnotationLook &look, qreal deviceScale);

// The selection's outline and its handles around an interaction rectangle,
// shadows included (same units as `rect`).
QRectF selection(const QRectF &rect);
// The inside of an interaction rectangle that the outline, its handles and
// their shadows leave alone.
QRectF selectionHollow(const QRectF &rect);
// How far the selection's drawings reach past the interaction rectangle:
// the outline's shadow plus, at the corners, the handles.
constexpr qreal kOutlineReach = 16;
constexpr qreal kOutlineReachBelow = 20;

} // namespace PaintedBounds
