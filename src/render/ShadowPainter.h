#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <functional>

class QPainter;

// Drop shadows the way the drawings specify them: while a shadow is "current",
// whatever is drawn casts a blurred copy of its own alpha, tinted with the
// shadow colour and moved by the offset, under itself.
//
// Here the drawing is done once into a transparent layer the size of its
// bounds (plus the blur's reach), the layer's alpha becomes the shadow
// (multiplied by the shadow colour, blurred, drawn offset), then the layer is
// drawn on top. The blur radius is the shadow's own measure: the blur's
// standard deviation is half of it (our choice). Large blurs are computed on
// a reduced mask, which a soft shadow cannot tell apart.
struct ShadowSpec
{
    QColor color;       // colour and opacity of the shadow
    qreal blurRadius;   // drawing units (points)
    QPointF offset;     // drawing units, y downward
};

namespace ShadowPainter {

// Draws `paint` with `shadow` under it. `bounds` (drawing units) must hold
// everything `paint` draws. Nothing is drawn outside the painter's device.
// `covered` (drawing units, may be empty) is an area the caller paints over
// opaquely right afterwards: the shadow is not spent on it. `hollow`
// (drawing units, may be empty) is an area inside which `paint` draws
// nothing, such as the inside of an outline: the shadow is then worked out
// only in the bands around it, from the drawing near each band, so the work
// follows the outline's length instead of its area (the same pixels as
// without it, for blurs narrow enough to be worked out at full size).
void drawWithShadow(QPainter &painter, const ShadowSpec &shadow, const QRectF &bounds,
                    const std::function<void(QPainter &)> &paint, const QRectF &covered = QRectF(),
                    const QRectF &hollow = QRectF());

// Draws only the shadow that a rounded rectangle (`rect`, corner radius
// `radius`, drawing units) filled with an opaque colour would cast; the
// rectangle itself is not drawn. The pixels are those drawWithShadow() gives
// for the same rectangle, but the blurred mask is a nine-patch: a small
// rounded rectangle with the same corners and the same sub-pixel placement is
// blurred once (and kept in a small cache keyed by radius, blur, colour and
// placement); its corners are drawn as they are, its straight middle row and
// column are stretched along the edges, and the inside is one flat fill. The
// work no longer grows with the rectangle's area. A painter with a rotated or
// sheared transform takes the full-mask path.
void drawRoundedRectShadow(QPainter &painter, const ShadowSpec &shadow, const QRectF &rect, qreal radius,
                           const QRectF &covered = QRectF());

// Makes and keeps the blurred pieces that drawRoundedRectShadow() takes for
// the same shadow, rectangle and radius on a painter whose coordinates go to
// device pixels (PointPainting) by `toDevice`, whose window covers
// `deviceWindow` (device pixels) and whose render hints are `hints`, so that
// the drawing finds them made. Draws nothing; safe on any thread.
void prepareRoundedRectShadow(const ShadowSpec &shadow, const QRectF &rect, qreal radius, const QTransform &toDevice,
                              const QRect &deviceWindow, QPainter::RenderHints hints);

} // namespace ShadowPainter
