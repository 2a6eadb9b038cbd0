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

// A new transparent bitmap for a picture of `size` points at `scale` pixels
// per point, or a null image when the size is unusable or too large.
QImage newBitmap(const QSizeF &size, qreal scale)
{
    const qreal w = std::ceil(size.width() * scale), h = std::ceil(size.height() * scale);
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
    const QTransform transform = painter.worldTransform();
    const qreal deviceScale = std::sqrt(std::abs(transform.determinant()));
    const bool sameSize = std::abs(target.width() - picture.width()) <= 1e-9 * std::max<qreal>(1, picture.width())
        && std::abs(target.height() - picture.height()) <= 1e-9 * std::max<qreal>(1, picture.height());
    const bool axisAligned = transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
    if (sameSize && axisAligned && std::abs(deviceScale - picture.scale()) <= 1e-9 * deviceScale) {
        const QPointF origin = transform.map(target.topLeft());
        if (std::isfinite(origin.x()) && std::isfinite(origin.y()) && std::abs(origin.x()) < 1e9
            && std::abs(origin.y()) < 1e9) {
            painter.save();
            painter.resetTransform();
            painter.drawImage(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))), picture.bitmap());
            painter.restore();
            return;
        }
    }
    painter.drawImage(target, picture.bitmap(), QRectF(QPointF(0, 0), picture.pixelSize()));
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
