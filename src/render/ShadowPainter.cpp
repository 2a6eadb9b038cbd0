#include "render/ShadowPainter.h"

#include "render/PixelFilters.h"
#include "render/PointPainting.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>

namespace ShadowPainter {

namespace {

// The blur's standard deviation in device pixels for a shadow drawn through
// `toDevice`, or a negative value when no shadow can be cast.
qreal deviceSigma(const QTransform &toDevice, const ShadowSpec &shadow)
{
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    const bool castsShadow = shadow.color.alpha() > 0 && std::isfinite(shadow.blurRadius)
        && std::isfinite(shadow.offset.x()) && std::isfinite(shadow.offset.y()) && scale > 0
        && std::isfinite(scale);
    return castsShadow ? std::clamp(shadow.blurRadius, 0.0, 1e6) / 2.0 * scale : -1;
}

qreal deviceSigma(const QPainter &painter, const ShadowSpec &shadow)
{
    return painter.device() ? deviceSigma(PointPainting::toDevicePixels(painter), shadow) : -1;
}

// The masks of wide blurs are computed this many times smaller.
int reductionFactor(qreal sigma)
{
    return std::clamp(int(sigma / 3.0), 1, 64);
}

// The device area the shadow of `content` (device pixels, before the offset)
// is computed for, and the clip it is drawn through.
struct ShadowArea
{
    QRect target;
    QRegion visible;
};

// The device area alone (`deviceBounds`: the painter's window).
QRect shadowTarget(const QRect &deviceBounds, const QRectF &content, const QPointF &deviceOffset, qreal sigma)
{
    // Only the part of the shadow that can land on the device is computed.
    const int reach = int(std::ceil(3.0 * sigma)) + 2;
    const QRectF area = content.translated(deviceOffset).adjusted(-reach, -reach, reach, reach);
    return area.toAlignedRect().intersected(deviceBounds);
}

ShadowArea shadowArea(const QPainter &painter, const QRectF &content, const QPointF &deviceOffset, qreal sigma,
                      const QRectF &covered)
{
    ShadowArea result;
    result.target = shadowTarget(PointPainting::deviceWindow(painter), content, deviceOffset, sigma);
    result.visible = QRegion(result.target);
    if (!covered.isEmpty()) {
        // Whole pixels inside the covered area only.
        const QRect inner = PointPainting::wholePixelsInside(PointPainting::toDevicePixels(painter).mapRect(covered));
        if (inner.isValid())
            result.visible = result.visible.subtracted(QRegion(inner));
    }
    return result;
}

// The shadow of a drawing with a hollow, at full size: deeper inside the
// hollow than the blur reaches, the blurred mask is nothing but zeros, so
// only the bands around that inside are worked out, each from the drawing's
// pixels within the blur's reach of it (the same pixels the whole mask gives
// there). False, with nothing drawn, when the hollow leaves nothing out.
bool drawBandedShadow(QPainter &painter, const ShadowSpec &shadow, qreal sigma, const ShadowArea &area,
                      const QPointF &deviceOffset, const QRect &paintable,
                      const std::function<void(QPainter &)> &paint, const QRectF &hollow)
{
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    const int reach = PixelFilters::blurReach(sigma) + 1;
    const QRect inside = PointPainting::wholePixelsInside(toDevice.mapRect(hollow).translated(deviceOffset));
    const QRect zeros = inside.adjusted(reach, reach, -reach, -reach).intersected(area.target);
    if (!inside.isValid() || zeros.isEmpty())
        return false;
    const QRegion bands = QRegion(area.target).subtracted(QRegion(zeros)).intersected(QRegion(paintable));
    painter.save();
    PointPainting::useDevicePixels(painter);
    painter.setClipRegion(area.visible.intersected(paintable), Qt::IntersectClip);
    for (const QRect &band : bands) {
        const QRect input = band.adjusted(-reach, -reach, reach, reach).intersected(area.target);
        QImage mask(input.size(), QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull())
            continue;
        mask.fill(Qt::transparent);
        {
            QPainter m(&mask);
            m.setRenderHints(painter.renderHints());
            m.setTransform(toDevice * QTransform::fromTranslate(deviceOffset.x() - input.left(),
                                                                deviceOffset.y() - input.top()));
            paint(m);
            m.resetTransform();
            m.setCompositionMode(QPainter::CompositionMode_SourceIn);
            m.fillRect(mask.rect(), shadow.color);
        }
        const QImage blurred = PixelFilters::gaussianBlur(mask, sigma, band.translated(-input.topLeft()));
        if (!blurred.isNull())
            painter.drawImage(band.topLeft(), blurred);
    }
    painter.restore();
    return true;
}

// The shadow alone: the full-size mask of whatever `paint` draws, blurred.
void drawShadowOnly(QPainter &painter, const ShadowSpec &shadow, const QRectF &bounds,
                    const std::function<void(QPainter &)> &paint, const QRectF &covered, const QRectF &hollow)
{
    const qreal sigma = deviceSigma(painter, shadow);
    if (sigma < 0)
        return;
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    const QRectF content = toDevice.mapRect(bounds);
    const QPointF deviceOffset = toDevice.map(shadow.offset) - toDevice.map(QPointF(0, 0));
    const ShadowArea area = shadowArea(painter, content, deviceOffset, sigma, covered);
    // Reduce the mask for wide blurs: a soft shadow loses nothing by it.
    const int factor = reductionFactor(sigma);
    // Only the part the painter can still paint is computed, with the blur's
    // reach around it (a band of the export computes its own part). The cut
    // mask starts on a line of the whole mask's reduced grid, so every pixel
    // that shows is computed as the whole mask would compute it.
    const QRect paintable = PointPainting::paintableBounds(painter);
    if (factor == 1 && !hollow.isEmpty()
        && drawBandedShadow(painter, shadow, sigma, area, deviceOffset, paintable, paint, hollow))
        return;
    const int margin = (PixelFilters::blurReach(sigma / factor) + 2) * factor;
    const QRect needed = area.target.intersected(paintable.adjusted(-margin, -margin, margin, margin));
    if (needed.isEmpty())
        return;
    const QRect target(QPoint(area.target.left() + (needed.left() - area.target.left()) / factor * factor,
                              area.target.top() + (needed.top() - area.target.top()) / factor * factor),
                       needed.bottomRight());
    // The mask covers target (device pixels), shifted back by the offset,
    // in pixels of 1/factor.
    const QSize maskSize((target.width() + factor - 1) / factor + 1, (target.height() + factor - 1) / factor + 1);
    QImage mask(maskSize, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return;
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHints(painter.renderHints());
        QTransform t;
        t.scale(1.0 / factor, 1.0 / factor);
        t.translate(-target.left() + deviceOffset.x(), -target.top() + deviceOffset.y());
        m.setTransform(toDevice * t);
        paint(m);
        // Tint: keep the drawing's alpha, take the shadow's colour.
        m.resetTransform();
        m.setCompositionMode(QPainter::CompositionMode_SourceIn);
        m.fillRect(mask.rect(), shadow.color);
    }
    const QImage blurred = PixelFilters::gaussianBlur(mask, sigma / factor);
    if (blurred.isNull())
        return;
    painter.save();
    PointPainting::useDevicePixels(painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRegion(area.visible.intersected(paintable), Qt::IntersectClip);
    painter.drawImage(QRectF(target.topLeft(), QSizeF(maskSize) * factor), blurred);
    painter.restore();
}

// --- nine-patch shadows of rounded rectangles ------------------------------

// One axis of a nine-patch, in reduced pixels: the small mask spans the whole
// columns [first, last) and its shape runs from `from` to `to`; column `middle`
// lies where the shape's edge is straight, and stands for itself and the
// `removed` columns that the full-size mask has after it.
struct PatchAxis
{
    int first = 0;
    int last = 0;
    qreal from = 0;
    qreal to = 0;
    int middle = 0;
    int removed = 0;
};

PatchAxis patchAxis(qreal from, qreal to, qreal radius, int reach)
{
    PatchAxis axis;
    axis.first = int(std::floor(from)) - reach - 1;
    axis.last = int(std::ceil(to)) + reach + 1;
    // Three columns either side of the middle one stay clear of the corner
    // arcs by more than the blur's reach, so that the columns next to it are
    // copies of it too (no seam where the patches meet, smooth scaling
    // included).
    const qreal needed = 2 * (radius + reach) + 8;
    const qreal length = to - from;
    axis.removed = length > needed + 1 ? int(std::floor(length - needed)) : 0;
    axis.from = from;
    axis.to = to - axis.removed;
    axis.last -= axis.removed;
    axis.middle = int(std::floor((axis.from + axis.to) / 2));
    return axis;
}

QMutex cacheMutex;
QCache<QByteArray, QImage> &patchCache()
{
    // Room for a few dozen patches of the usual sizes.
    static QCache<QByteArray, QImage> cache(48 * 1024 * 1024);
    return cache;
}

QByteArray patchKey(QRgb color, qreal sigma, const QSizeF &radius, const PatchAxis &x, const PatchAxis &y,
                    QPainter::RenderHints hints)
{
    // The shape's placement inside its mask and the mask's size.
    const double values[] = {sigma,          radius.width(), radius.height(),  x.from - x.first,
                             x.to - x.first, y.from - y.first, y.to - y.first};
    const int ints[] = {int(color), x.last - x.first, y.last - y.first, int(hints & QPainter::Antialiasing)};
    QByteArray key(reinterpret_cast<const char *>(values), sizeof(values));
    key.append(reinterpret_cast<const char *>(ints), sizeof(ints));
    return key;
}

// The patch kept under `key`; a null image when there is none.
QImage cachedPatch(const QByteArray &key)
{
    QMutexLocker lock(&cacheMutex);
    const QImage *cached = patchCache().object(key);
    return cached ? *cached : QImage();
}

void keepPatch(const QByteArray &key, const QImage &patch)
{
    QMutexLocker lock(&cacheMutex);
    patchCache().insert(key, new QImage(patch), int(std::min<qsizetype>(patch.sizeInBytes(), 1 << 30)));
}

// The small blurred mask of a nine-patch (kept under `key`, its patchKey()),
// from the cache or made now.
QImage blurredPatch(const QByteArray &key, const QColor &color, qreal sigma, const QSizeF &radius,
                    const PatchAxis &x, const PatchAxis &y, QPainter::RenderHints hints)
{
    if (QImage cached = cachedPatch(key); !cached.isNull())
        return cached;
    QImage mask(QSize(x.last - x.first, y.last - y.first), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return {};
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHints(hints);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(x.from - x.first, y.from - y.first, x.to - x.from, y.to - y.from),
                             radius.width(), radius.height());
        m.fillPath(shape, color);
    }
    QImage blurred = PixelFilters::gaussianBlur(mask, sigma);
    if (blurred.isNull())
        return {};
    keepPatch(key, blurred);
    return blurred;
}

// The blurred patch at device resolution: the reduced patch scaled up by
// `factor` once (smoothly, as the pieces were drawn), kept next to it.
QImage devicePatch(const QImage &patch, int factor, const QByteArray &patchKey)
{
    if (factor <= 1)
        return patch;
    QByteArray key = patchKey;
    key.append("/device/");
    key.append(QByteArray::number(factor));
    if (QImage cached = cachedPatch(key); !cached.isNull())
        return cached;
    QImage big(patch.size() * factor, QImage::Format_ARGB32_Premultiplied);
    if (big.isNull())
        return {};
    big.fill(Qt::transparent);
    {
        QPainter m(&big);
        m.setRenderHint(QPainter::SmoothPixmapTransform, true);
        m.drawImage(QRectF(QPointF(0, 0), QSizeF(big.size())), patch, QRectF(patch.rect()));
    }
    keepPatch(key, big);
    return big;
}

// A tile for a stretched edge piece: one column (or row) of `image` at
// `line`, over `span`, repeated across 64 pixels.
QImage edgeTile(const QImage &image, bool column, int line, int from, int length)
{
    const int across = 64;
    QImage tile(column ? QSize(across, length) : QSize(length, across), QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return {};
    uchar *const bits = tile.bits();
    const qsizetype stride = tile.bytesPerLine();
    if (column) {
        for (int k = 0; k < length; ++k) {
            const QRgb value = reinterpret_cast<const QRgb *>(image.constScanLine(from + k))[line];
            QRgb *row = reinterpret_cast<QRgb *>(bits + k * stride);
            std::fill(row, row + across, value);
        }
    } else {
        // One row of the line's pixels, repeated down the tile.
        const QRgb *source = reinterpret_cast<const QRgb *>(image.constScanLine(line)) + from;
        for (int a = 0; a < across; ++a)
            std::copy(source, source + length, reinterpret_cast<QRgb *>(bits + a * stride));
    }
    return tile;
}

// How the nine-patch of a rounded rectangle's shadow is laid out on the
// device: the blur, the reduction, the patch's axes and its cache key. Made
// from the painter's state alone, so that it can be made ahead of the drawing.
struct RoundedPlan
{
    bool fullMask = false; // take the general path instead
    bool empty = true;     // nothing to draw
    qreal sigma = 0;
    int factor = 1;
    QRectF content;       // the rectangle on the device
    QPointF deviceOffset; // the shadow's offset on the device
    QRect target;
    QPointF origin;
    qreal reducedSigma = 0;
    QSizeF reducedRadius;
    PatchAxis x, y;
    QByteArray key;
};

RoundedPlan roundedPlan(const QTransform &toDevice, const QRect &deviceBounds, QPainter::RenderHints hints,
                        const ShadowSpec &shadow, const QRectF &rect, qreal radiusX, qreal radiusY)
{
    RoundedPlan plan;
    // Only a plain scale (the same on both axes) and a move keep the corners
    // round; anything else takes the general path.
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0
        || std::abs(toDevice.m11() - toDevice.m22()) > 1e-9 * toDevice.m11()) {
        plan.fullMask = true;
        return plan;
    }
    plan.sigma = deviceSigma(toDevice, shadow);
    if (plan.sigma < 0)
        return plan;
    plan.content = toDevice.mapRect(rect);
    plan.deviceOffset = toDevice.map(shadow.offset) - toDevice.map(QPointF(0, 0));
    const QRectF &content = plan.content;
    const QPointF &deviceOffset = plan.deviceOffset;
    plan.target = shadowTarget(deviceBounds, content, deviceOffset, plan.sigma);
    if (plan.target.isEmpty())
        return plan;

    // Reduced pixels, with the same grid as the full-size mask: pixel c covers
    // device pixels [G + c·factor, G + (c + 1)·factor), G the area's corner.
    plan.factor = reductionFactor(plan.sigma);
    plan.origin = plan.target.topLeft();
    const QRectF shape((content.topLeft() + deviceOffset - plan.origin) / plan.factor, content.size() / plan.factor);
    plan.reducedSigma = plan.sigma / plan.factor;
    plan.reducedRadius = QSizeF(radiusX, radiusY) * toDevice.m11() / plan.factor;
    const int reach = PixelFilters::blurReach(plan.reducedSigma) + 1;
    plan.x = patchAxis(shape.left(), shape.right(), plan.reducedRadius.width(), reach);
    plan.y = patchAxis(shape.top(), shape.bottom(), plan.reducedRadius.height(), reach);
    if (qint64(plan.x.last - plan.x.first) * (plan.y.last - plan.y.first) > 16 * 1024 * 1024) {
        plan.fullMask = true;
        return plan;
    }
    plan.key = patchKey(shadow.color.rgba(), plan.reducedSigma, plan.reducedRadius, plan.x, plan.y, hints);
    plan.empty = false;
    return plan;
}

// Corner radii as QPainterPath::addRoundedRect takes them: each no more than
// half its own side. False when the rectangle cannot be drawn.
bool cornerRadii(const QRectF &rect, qreal radius, qreal &radiusX, qreal &radiusY)
{
    if (!rect.isValid() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return false;
    radius = std::isfinite(radius) && radius > 0 ? radius : 0;
    radiusX = std::min(radius, rect.width() / 2);
    radiusY = std::min(radius, rect.height() / 2);
    return true;
}

} // namespace

void drawWithShadow(QPainter &painter, const ShadowSpec &shadow, const QRectF &bounds,
                    const std::function<void(QPainter &)> &paint, const QRectF &covered, const QRectF &hollow)
{
    drawShadowOnly(painter, shadow, bounds, paint, covered, hollow);
    paint(painter);
}

void drawRoundedRectShadow(QPainter &painter, const ShadowSpec &shadow, const QRectF &rect, qreal radius,
                           const QRectF &covered)
{
    qreal radiusX = 0, radiusY = 0;
    if (!cornerRadii(rect, radius, radiusX, radiusY))
        return;
    if (!painter.device())
        return;
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    const RoundedPlan plan = roundedPlan(toDevice, PointPainting::deviceWindow(painter), painter.renderHints(), shadow,
                                         rect, radiusX, radiusY);
    if (plan.fullMask) {
        drawShadowOnly(
            painter, shadow, rect,
            [&](QPainter &m) {
                QPainterPath shape;
                shape.addRoundedRect(rect, radiusX, radiusY);
                m.fillPath(shape, Qt::black);
            },
            covered, QRectF());
        return;
    }
    if (plan.empty)
        return;
    const ShadowArea area = shadowArea(painter, plan.content, plan.deviceOffset, plan.sigma, covered);
    const int factor = plan.factor;
    const QPointF origin = plan.origin;
    const PatchAxis &x = plan.x;
    const PatchAxis &y = plan.y;
    const QImage patch =
        blurredPatch(plan.key, shadow.color, plan.reducedSigma, plan.reducedRadius, x, y, painter.renderHints());
    if (patch.isNull())
        return;
    // The pieces are drawn from the patch at device resolution: the corners
    // copied as they are, the straight edges as tiles of one line repeated,
    // no scaling per export.
    const QImage big = devicePatch(patch, factor, plan.key);
    if (big.isNull())
        return;

    // Patch pieces: [first, middle), the middle column, (middle, last); the
    // middle one is drawn over itself and the removed columns.
    struct Piece
    {
        int source, sourceLength;
        qreal device, deviceLength;
    };
    const auto pieces = [&](const PatchAxis &a, qreal deviceOrigin) {
        const int m = a.middle - a.first;
        const int n = a.last - a.first;
        const qreal f = factor;
        return std::array<Piece, 3>{
            Piece{0, m, deviceOrigin + a.first * f, m * f},
            Piece{m, 1, deviceOrigin + a.middle * f, (a.removed + 1) * f},
            Piece{m + 1, n - m - 1, deviceOrigin + (a.middle + a.removed + 1) * f, (n - m - 1) * f},
        };
    };
    const auto columns = pieces(x, origin.x());
    const auto rows = pieces(y, origin.y());

    painter.save();
    PointPainting::useDevicePixels(painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRegion(area.visible, Qt::IntersectClip);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const Piece &c = columns[i];
            const Piece &r = rows[j];
            if (c.sourceLength <= 0 || r.sourceLength <= 0)
                continue;
            const QRectF target(c.device, r.device, c.deviceLength, r.deviceLength);
            const QRect source(c.source * factor, r.source * factor, c.sourceLength * factor, r.sourceLength * factor);
            if (i == 1 && j == 1) {
                // The inside: one flat colour.
                const QRgb inside = patch.pixel(c.source, r.source);
                painter.fillRect(target, QColor::fromRgba(qUnpremultiply(inside)));
            } else if (i != 1 && j != 1) {
                painter.drawImage(target.topLeft(), big, source);
            } else {
                // The middle line of the stretched piece stands for all of it.
                const bool column = i == 1;
                const QImage tile = column
                    ? edgeTile(big, true, source.x() + factor / 2, source.y(), source.height())
                    : edgeTile(big, false, source.y() + factor / 2, source.x(), source.width());
                if (tile.isNull())
                    continue;
                painter.setBrushOrigin(target.topLeft());
                painter.fillRect(target, QBrush(tile));
            }
        }
    }
    painter.restore();
}

void prepareRoundedRectShadow(const ShadowSpec &shadow, const QRectF &rect, qreal radius, const QTransform &toDevice,
                              const QRect &deviceWindow, QPainter::RenderHints hints)
{
    qreal radiusX = 0, radiusY = 0;
    if (!cornerRadii(rect, radius, radiusX, radiusY))
        return;
    const RoundedPlan plan = roundedPlan(toDevice, deviceWindow, hints, shadow, rect, radiusX, radiusY);
    if (plan.fullMask || plan.empty)
        return;
    const QImage patch =
        blurredPatch(plan.key, shadow.color, plan.reducedSigma, plan.reducedRadius, plan.x, plan.y, hints);
    if (!patch.isNull())
        devicePatch(patch, plan.factor, plan.key);
}

} // namespace ShadowPainter
