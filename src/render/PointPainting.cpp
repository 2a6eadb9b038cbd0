#include "render/PointPainting.h"

#include "render/ImageProcessing.h"
#include "render/Pens.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace PointPainting {

namespace {

constexpr qreal kPi = 3.14159265358979323846;

qreal clampValue(qreal x, qreal lo, qreal hi)
{
    return std::min(std::max(x, lo), hi);
}

bool finite(qreal v)
{
    return std::isfinite(v);
}

} // namespace

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (!(radius > 0) || !finite(radius))
        path.addRect(rect);
    else
        path.addRoundedRect(rect, radius, radius);
    return path;
}

QPen strokePen(const QColor &color, qreal width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    return Pens::stroke(color, width, cap, join);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(clampValue(alpha, 0, 1)));
    return color;
}

// Within this much of a whole pixel, an edge lies on it.
constexpr qreal kPixelTolerance = 1e-6;

qreal pixelsCovering(qreal points, qreal scale)
{
    return std::ceil(points * scale - kPixelTolerance);
}

// A new transparent bitmap for a picture of `size` points at `scale` pixels
// per point, or a null image when the size is unusable or too large.
QImage newBitmap(const QSizeF &size, qreal scale)
{
    const qreal w = pixelsCovering(size.width(), scale), h = pixelsCovering(size.height(), scale);
    if (!(w >= 1) || !(h >= 1) || !finite(w) || !finite(h) || w * h > ImageProcessing::kMaxCanvasPixels)
        return {};
    QImage bitmap(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::transparent);
    return bitmap;
}

// A painter in points (y downward) on `bitmap`, high-quality interpolation on.
void beginPoints(QPainter &painter, qreal scale)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(scale, scale);
}

// Draws `picture` into `target` (points). A picture drawn at its own size on
// a device of its own density is placed 1:1, its bitmap on the nearest whole
// device pixel: the geometry stays fractional, the pixels stay sharp (a
// fraction of a pixel of offset or of size, from the ceil of the bitmap's
// size, would otherwise resample the whole capture). Anything else is
// scaled into the target.
void drawPicture(QPainter &painter, const Picture &picture, const QRectF &target)
{
    const QTransform transform = toDevicePixels(painter);
    const qreal deviceScale = std::sqrt(std::abs(transform.determinant()));
    const bool sameSize = std::abs(target.width() - picture.width()) <= 1e-9 * std::max<qreal>(1, picture.width())
        && std::abs(target.height() - picture.height()) <= 1e-9 * std::max<qreal>(1, picture.height());
    const bool axisAligned = transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
    if (sameSize && axisAligned && std::abs(deviceScale - picture.scale()) <= 1e-9 * deviceScale) {
        const QPointF origin = transform.map(target.topLeft());
        if (std::isfinite(origin.x()) && std::isfinite(origin.y()) && std::abs(origin.x()) < 1e9
            && std::abs(origin.y()) < 1e9) {
            painter.save();
            useDevicePixels(painter);
            painter.drawImage(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))), picture.bitmap());
            painter.restore();
            return;
        }
    }
    painter.drawImage(target, picture.bitmap(), QRectF(QPointF(0, 0), picture.pixelSize()));
}

QTransform windowToDevicePixels(const QPainter &painter)
{
    const QTransform world = painter.worldTransform();
    const QTransform device = painter.deviceTransform();
    if (device == world)
        return QTransform();
    // What the painter does after its world transform: the view transform
    // (an export's band), a widget's place in its window and the screen's
    // scale.
    bool invertible = false;
    const QTransform inverse = world.inverted(&invertible);
    if (!invertible)
        return QTransform();
    const QTransform after = inverse * device;
    qreal ratio = std::sqrt(std::abs(after.determinant()));
    if (!(ratio > 0) || !finite(ratio))
        return QTransform();
    const qreal reported = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    if (std::abs(ratio - reported) <= 1e-6 * reported)
        ratio = reported;
    return windowToDevicePixels(ratio, QPointF(after.dx(), after.dy()));
}

QTransform windowToDevicePixels(qreal ratio, const QPointF &origin)
{
    if (!(ratio > 0) || !finite(ratio))
        return QTransform();
    // Where the window begins inside its first device pixel; a whole pixel
    // of move is left out (an export's band still counts the whole bitmap).
    const auto fraction = [](qreal v) {
        if (!finite(v))
            return 0.0;
        const qreal f = v - std::floor(v);
        return f < 1e-6 || f > 1 - 1e-6 ? 0.0 : f;
    };
    const qreal dx = fraction(origin.x()), dy = fraction(origin.y());
    if (ratio == 1 && dx == 0 && dy == 0)
        return QTransform();
    return QTransform(ratio, 0, 0, ratio, dx, dy);
}

QTransform toDevicePixels(const QPainter &painter)
{
    const QTransform window = windowToDevicePixels(painter);
    return window.isIdentity() ? painter.worldTransform() : painter.worldTransform() * window;
}

void useDevicePixels(QPainter &painter)
{
    painter.setWorldTransform(windowToDevicePixels(painter).inverted());
}

QRect deviceWindow(const QPainter &painter)
{
    const QTransform window = windowToDevicePixels(painter);
    return window.isIdentity() ? painter.window() : window.mapRect(QRectF(painter.window())).toAlignedRect();
}

QRect paintableBounds(const QPainter &painter)
{
    QRect bounds = painter.window();
    // A device that holds only part of the window (a band of the export's
    // output, reached through the viewport).
    const QPaintDevice *device = painter.device();
    const QRect viewport = painter.viewport();
    if (device && painter.viewTransformEnabled() && viewport.width() > 0 && viewport.height() > 0) {
        const qreal sx = qreal(bounds.width()) / viewport.width(), sy = qreal(bounds.height()) / viewport.height();
        const QRectF held(bounds.x() - viewport.x() * sx, bounds.y() - viewport.y() * sy, device->width() * sx,
                          device->height() * sy);
        bounds = bounds.intersected(held.toAlignedRect());
    }
    const QTransform window = windowToDevicePixels(painter);
    if (!window.isIdentity())
        bounds = window.mapRect(QRectF(bounds)).toAlignedRect();
    if (painter.hasClipping()) {
        const QRectF clip = toDevicePixels(painter).mapRect(painter.clipBoundingRect());
        bounds = std::isfinite(clip.width()) && std::isfinite(clip.height()) && std::abs(clip.x()) < 1e9
                && std::abs(clip.y()) < 1e9
            ? bounds.intersected(clip.toAlignedRect())
            : bounds;
    }
    return bounds;
}

QRect wholePixelsInside(const QRectF &device)
{
    return QRect(QPoint(int(std::ceil(device.left())), int(std::ceil(device.top()))),
                 QPoint(int(std::floor(device.right())) - 1, int(std::floor(device.bottom())) - 1));
}

QRectF wholePixelsAround(const QPainter &painter, const QRectF &rect)
{
    return wholePixelsAround(toDevicePixels(painter), rect);
}

QRectF wholePixelsAround(const QTransform &toDevice, const QRectF &rect)
{
    if (toDevice.type() > QTransform::TxScale || !toDevice.isInvertible())
        return rect;
    const QRectF device = toDevice.mapRect(rect);
    const auto usable = [](qreal v) { return std::isfinite(v) && std::abs(v) < 1e9; };
    if (!usable(device.left()) || !usable(device.top()) || !usable(device.right()) || !usable(device.bottom()))
        return rect;
    // A thousandth of a pixel more on every side: mapped back into the
    // painter's coordinates, the edges then still cover their pixels whole
    // through any rounding of the scale, and add nothing to the next ones.
    constexpr qreal margin = 1.0 / 1024;
    const QRectF aligned(QPointF(std::floor(device.left() + kPixelTolerance) - margin,
                                 std::floor(device.top() + kPixelTolerance) - margin),
                         QPointF(std::ceil(device.right() - kPixelTolerance) + margin,
                                 std::ceil(device.bottom() - kPixelTolerance) + margin));
    return toDevice.inverted().mapRect(aligned);
}

QRectF reachingCanvasEdges(const QTransform &toDevice, const QRectF &rect, const QSizeF &canvas)
{
    const qreal w = canvas.width(), h = canvas.height();
    if (!finite(w) || !finite(h) || !(w > 0) || !(h > 0))
        return rect;
    const qreal tolerance = 1e-9 * std::max({w, h, 1.0});
    const QRectF whole = wholePixelsAround(toDevice, QRectF(QPointF(0, 0), canvas));
    QRectF reaching = rect;
    if (rect.left() <= tolerance)
        reaching.setLeft(std::min(rect.left(), whole.left()));
    if (rect.top() <= tolerance)
        reaching.setTop(std::min(rect.top(), whole.top()));
    if (rect.right() >= w - tolerance)
        reaching.setRight(std::max(rect.right(), whole.right()));
    if (rect.bottom() >= h - tolerance)
        reaching.setBottom(std::max(rect.bottom(), whole.bottom()));
    return reaching;
}

QRegion awayFromCorners(const QRect &inside, int qx, int qy)
{
    return QRegion(inside.adjusted(qx, 0, -qx, 0)).united(QRegion(inside.adjusted(0, qy, 0, -qy)));
}

void clipToDevicePixels(QPainter &painter, const QRegion &region, Qt::ClipOperation operation)
{
    const QTransform transform = painter.worldTransform();
    useDevicePixels(painter);
    painter.setClipRegion(region, operation);
    painter.setWorldTransform(transform);
}

void strokeRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QPen &pen)
{
    const QPainterPath outline = roundedRect(rect, radius);
    const QTransform world = toDevicePixels(painter);
    const QColor color = pen.color();
    const qreal width = std::max<qreal>(pen.widthF(), 1);
    const qreal scale = std::max(std::abs(world.m11()), std::abs(world.m22()));
    const qreal reach = (finite(radius) && radius > 0 ? radius : 0) + width;
    const QRect bounds = painter.device() && world.type() <= QTransform::TxScale && finite(scale) && finite(reach)
        ? world.mapRect(rect.adjusted(-width, -width, width, width)).toAlignedRect().intersected(deviceWindow(painter))
        : QRect();
    const int band = finite(reach * scale) && reach * scale < 1e6 ? int(std::ceil(reach * scale)) + 2 : -1;
    if (color.alpha() == 255 || pen.brush().style() != Qt::SolidPattern || band < 0 || bounds.height() < 256
        || bounds.width() < 256 || 2 * band >= bounds.width() || 2 * band >= bounds.height()) {
        painter.strokePath(outline, pen);
        return;
    }
    // Four bands, top and bottom across the whole width, left and right
    // between them: every pixel of the outline lies in exactly one.
    const QRect bands[4] = {
        QRect(bounds.left(), bounds.top(), bounds.width(), band),
        QRect(bounds.left(), bounds.bottom() - band + 1, bounds.width(), band),
        QRect(bounds.left(), bounds.top() + band, band, bounds.height() - 2 * band),
        QRect(bounds.right() - band + 1, bounds.top() + band, band, bounds.height() - 2 * band),
    };
    QPen opaque = pen;
    QColor solid = color;
    solid.setAlpha(255);
    opaque.setColor(solid);
    painter.save();
    useDevicePixels(painter);
    painter.setOpacity(painter.opacity() * color.alphaF());
    const QRect paintable = paintableBounds(painter);
    for (const QRect &strip : bands) {
        // Only the part of a band that can still show is drawn.
        const QRect piece = strip.intersected(paintable);
        if (piece.isEmpty())
            continue;
        QImage layer(piece.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            continue;
        layer.fill(Qt::transparent);
        {
            QPainter q(&layer);
            q.setRenderHints(painter.renderHints());
            q.setTransform(world * QTransform::fromTranslate(-piece.left(), -piece.top()));
            q.strokePath(outline, opaque);
        }
        painter.drawImage(piece.topLeft(), layer);
    }
    painter.restore();
}

// A linear gradient over `rect` along `degrees` (counter-clockwise from the
// x axis as seen on screen); the corners get the pure end colours.
QLinearGradient angledGradient(const QRectF &rect, qreal degrees)
{
    const qreal a = degrees * kPi / 180;
    // Screen angles grow counter-clockwise while y grows downward.
    const QPointF direction(std::cos(a), -std::sin(a));
    const qreal half = std::abs(rect.width() / 2 * std::cos(a)) + std::abs(rect.height() / 2 * std::sin(a));
    const QPointF c = rect.center();
    return QLinearGradient(c - direction * half, c + direction * half);
}

} // namespace PointPainting
