#pragma once

#include "render/Picture.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>

// Small drawing steps shared by the export renderer and the device frames:
// every painter here works in points with y downward on a bitmap of
// `scale` pixels per point. Synchronous, no state.
namespace PointPainting {

// A rounded rectangle; a plain one when `radius` is not a positive number.
QPainterPath roundedRect(const QRectF &rect, qreal radius);
QPen strokePen(const QColor &color, qreal width, Qt::PenCapStyle cap = Qt::FlatCap,
               Qt::PenJoinStyle join = Qt::MiterJoin);
// `color` with its alpha set to `alpha` clamped into [0, 1].
QColor withAlpha(QColor color, qreal alpha);

// The whole pixels a length of `points` covers at `scale` pixels per point:
// the product rounded up, unless it lies within a millionth of a pixel above
// a whole number (a canvas scaled to a whole number of pixels lands a hair
// past it, which would add a column no layer covers).
qreal pixelsCovering(qreal points, qreal scale);
// A new transparent bitmap for a picture of `size` points at `scale` pixels
// per point (pixelsCovering() on each side), or a null image when the size is unusable or larger than
// ImageProcessing::kMaxCanvasPixels.
QImage newBitmap(const QSizeF &size, qreal scale);
// Sets `painter` up in points (y downward), high-quality interpolation on.
void beginPoints(QPainter &painter, qreal scale);
// Draws `picture` into `target` (points); pixel-exact when it is drawn at its
// own size and density, scaled otherwise.
void drawPicture(QPainter &painter, const Picture &picture, const QRectF &target);

// Strokes the rounded rectangle `roundedRect(rect, radius)` with `pen`. A
// long outline in a translucent colour is drawn opaque into bands along the
// edges of its bounds and laid down with the colour's opacity: the same
// pixels up to rounding, without Qt's costly blend per scanline and edge of a
// translucent outline. Small outlines, opaque pens and painters that rotate
// or shear are stroked directly.
void strokeRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QPen &pen);

// The device pixels (as above) a painting can still reach: the painter's
// window cut to its clip's bounds. Work done only for pixels that show (a
// filter's region, a layer) is cut to it.
QRect paintableBounds(const QPainter &painter);
// The whole device pixels inside `device` (a rectangle in device pixels); an
// invalid rectangle when it holds none.
QRect wholePixelsInside(const QRectF &device);
// `rect` (the painter's coordinates) grown outward to the whole device
// pixels (as below) it touches. A layer that fills it covers the last,
// partly covered column and row of a picture whose size in points is not a
// whole number of pixels, instead of leaving them see-through; `rect` itself
// when the painter rotates or shears.
QRectF wholePixelsAround(const QPainter &painter, const QRectF &rect);
QRectF wholePixelsAround(const QTransform &toDevice, const QRectF &rect);
// `rect` (points) grown, on each side that lies on the edge of a canvas of
// `canvas` points at the origin, out to the whole device pixels (through
// `toDevice`) the canvas touches there: a layer that reaches the canvas's
// edge then covers its last, partly covered row and column, as the
// backdrop does. `rect` itself where no side lies on the canvas's edge, and
// when `toDevice` rotates or shears.
QRectF reachingCanvasEdges(const QTransform &toDevice, const QRectF &rect, const QSizeF &canvas);
// The pixels of `inside` away from its rounded corners: two overlapping
// rectangles, one `qx` short of the left and right edges, one `qy` short of
// the top and bottom.
QRegion awayFromCorners(const QRect &inside, int qx, int qy);
// Sets the painter's clip to `region` (device pixels) by `operation`, its
// transform kept.
//
// "Device pixels" are those the painter's world transform maps to: the
// painter's window, which is the device itself unless the export paints a
// band of its output through a viewport offset. Code here that steps out of
// the world transform therefore sets it to the identity and never resets the
// painter's whole transform (which would drop the viewport).
void clipToDevicePixels(QPainter &painter, const QRegion &region, Qt::ClipOperation operation = Qt::ReplaceClip);

// A linear gradient over `rect` along `degrees` (counter-clockwise from the
// x axis as seen on screen); the corners get the pure end colours.
QLinearGradient angledGradient(const QRectF &rect, qreal degrees);

} // namespace PointPainting
