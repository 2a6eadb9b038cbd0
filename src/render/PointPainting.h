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

// Device pixels: the pixels a painter actually paints. On a bitmap of the
// export they are its pixels, in the coordinates of the painter's window
// (the whole bitmap, also for a band painted through a viewport). On a
// widget they are the window's pixels at the screen's scale: at 1.25 or 1.5
// a point is not a whole number of pixels, and a widget may begin inside a
// pixel. They are counted from the pixel in which the painter's window
// begins, so a drawing put on whole device pixels meets the pixels of the
// screen, and pieces drawn side by side meet without a seam.
//
// The transform from the painter's window to its device pixels (a scale and
// a move by less than a pixel; the identity for an export's painter).
QTransform windowToDevicePixels(const QPainter &painter);
// The same for a painter whose window begins at `origin` on its device (in
// the device's pixels) at `ratio` device pixels per point: a widget's
// painter, from the widget's place in its window and the window's scale.
QTransform windowToDevicePixels(qreal ratio, const QPointF &origin);
// The transform from the painter's coordinates (its world transform
// included) to its device pixels.
QTransform toDevicePixels(const QPainter &painter);
// Sets the painter's world transform so that its coordinates are device
// pixels (the view transform is kept). Callers save and restore around it.
void useDevicePixels(QPainter &painter);
// The device pixels of the painter's window.
QRect deviceWindow(const QPainter &painter);

// The device pixels a painting can still reach: the painter's window cut to
// its clip's bounds. Work done only for pixels that show (a filter's region,
// a layer) is cut to it.
QRect paintableBounds(const QPainter &painter);
// The whole device pixels inside `device` (a rectangle in device pixels); an
// invalid rectangle when it holds none.
QRect wholePixelsInside(const QRectF &device);
// `rect` (the painter's coordinates) grown outward to the whole device
// pixels it touches. A layer that fills it covers the last,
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
// Code here that steps out of the world transform into device pixels does it
// with useDevicePixels(), never by resetting the painter's whole transform
// (which would drop the viewport of an export's band, and leave a widget's
// painter in points).
void clipToDevicePixels(QPainter &painter, const QRegion &region, Qt::ClipOperation operation = Qt::ReplaceClip);

// A linear gradient over `rect` along `degrees` (counter-clockwise from the
// x axis as seen on screen); the corners get the pure end colours.
QLinearGradient angledGradient(const QRectF &rect, qreal degrees);

} // namespace PointPainting
