#include "render/ImageProcessing.h"

#include "model/ColorHex.h"
#include "model/ResourceLocator.h"
#include "model/UnitGeometry.h"
#include "render/AnnotationPainter.h"
#include "render/ExportImagery.h"
#include "render/PaintBands.h"
#include "render/Pens.h"
#include "render/PixelFilters.h"
#include "render/PointPainting.h"
#include "render/ShadowPainter.h"
#include "render/Typeface.h"

#include <QColorSpace>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ImageProcessing {

using namespace PointPainting;

namespace {

qreal clampValue(qreal x, qreal lo, qreal hi)
{
    return std::min(std::max(x, lo), hi);
}

bool finite(qreal v)
{
    return std::isfinite(v);
}

// --- composition ---------------------------------------------------------

void drawAspectFill(QPainter &p, const Picture &image, const QRectF &rect)
{
    if (!(image.width() > 0) || !(image.height() > 0) || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    const qreal a = image.width() / image.height();
    const qreal r = rect.width() / rect.height();
    const QSizeF drawn = r >= a ? QSizeF(rect.width(), rect.width() / a) : QSizeF(rect.height() * a, rect.height());
    const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    drawPicture(p, image, target);
    p.restore();
}

// The smooth fill's samples: one per kSampleStep × kSampleStep cell of
// device pixels, taken at the cell's centre.
constexpr int kSampleStep = 4;
// The most pixels the smooth fill makes at once (256 KB).
constexpr int kScratchPixels = 64 * 1024;

int cellOf(int v)
{
    return v >= 0 ? v / kSampleStep : -((-v + kSampleStep - 1) / kSampleStep);
}

// Bilinear weights, in eighths, of the samples before, at and after a
// pixel's own cell, by the pixel's place in its cell: the centres of a
// cell's four pixels lie 3/8 and 1/8 of a cell either side of its sample.
constexpr std::array<int, kSampleStep> kBefore{3, 1, 0, 0};
constexpr std::array<int, kSampleStep> kAt{5, 7, 7, 5};
constexpr std::array<int, kSampleStep> kAfter{0, 0, 1, 3};

// Writes the pixels of whole cells `firstCell`..`lastCell` (columns) on
// the rows `top`..`bottom` into `out` (RGB32, `cells × kSampleStep` pixels a
// row), interpolated between the samples (`samples` holds the cell `origin`
// at its top-left, and one more cell around every needed one). The same
// arithmetic with and without SSE2: each output channel is the exact
// weighted sum of four samples in 64ths, rounded once.
void upscaleCells(const QImage &samples, const QPoint &origin, int firstCell, int lastCell, int top, int bottom,
                  std::uint32_t *out)
{
    const int cells = lastCell - firstCell + 1;
    // One row of samples weighed vertically: four 16-bit channels each (a
    // buffer the thread keeps, as the caller's).
    thread_local std::vector<std::uint16_t> line;
    if (line.size() < std::size_t(cells + 2) * 4)
        line.resize(std::size_t(cells + 2) * 4);
    const int from = firstCell - 1 - origin.x();
    for (int y = top; y <= bottom; ++y) {
        const int cy = cellOf(y), phase = y - cy * kSampleStep, j = cy - origin.y();
        const bool early = phase < 2;
        const auto *upper = reinterpret_cast<const std::uint32_t *>(samples.constScanLine(early ? j - 1 : j)) + from;
        const auto *lower = reinterpret_cast<const std::uint32_t *>(samples.constScanLine(early ? j : j + 1)) + from;
        const int wu = early ? kBefore[phase] : kAt[phase], wl = early ? kAt[phase] : kAfter[phase];
        int v = 0;
#ifdef __SSE2__
        {
            const __m128i zero = _mm_setzero_si128(), mu = _mm_set1_epi16(short(wu)), ml = _mm_set1_epi16(short(wl));
            for (; v + 4 <= cells + 2; v += 4) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(upper + v));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lower + v));
                const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), mu),
                                                 _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), ml));
                const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), mu),
                                                 _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), ml));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(line.data() + std::size_t(v) * 4), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(line.data() + std::size_t(v) * 4 + 8), hi);
            }
        }
#endif
        for (int i = v; i < cells + 2; ++i)
            for (int c = 0; c < 4; ++c)
                line[std::size_t(i) * 4 + c] = std::uint16_t(((upper[i] >> (8 * c)) & 0xff) * wu
                                                              + ((lower[i] >> (8 * c)) & 0xff) * wl);
        std::uint32_t *dst = out + std::size_t(y - top) * std::size_t(cells) * kSampleStep;
        const std::uint16_t *l = line.data();
        int i = 0;
#ifdef __SSE2__
        // The weights of pixels 0 and 1 of a cell (left) and of 2 and 3
        // (right), four channels each.
        const auto weights = [](int a, int b) {
            return _mm_setr_epi16(short(a), short(a), short(a), short(a), short(b), short(b), short(b), short(b));
        };
        const __m128i w0 = weights(kBefore[0], kBefore[1]), w1 = weights(kAt[0], kAt[1]);
        const __m128i w2 = weights(kAt[2], kAt[3]), w3 = weights(kAfter[2], kAfter[3]);
        const __m128i half = _mm_set1_epi16(32);
        for (; i < cells; ++i) {
            const __m128i before = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(l + std::size_t(i) * 4));
            const __m128i at = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(l + std::size_t(i + 1) * 4));
            const __m128i after = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(l + std::size_t(i + 2) * 4));
            const __m128i at2 = _mm_unpacklo_epi64(at, at);
            const __m128i left = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(before, before), w0),
                                               _mm_mullo_epi16(at2, w1));
            const __m128i right = _mm_add_epi16(_mm_mullo_epi16(at2, w2),
                                                _mm_mullo_epi16(_mm_unpacklo_epi64(after, after), w3));
            const __m128i packed = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(left, half), 6),
                                                    _mm_srli_epi16(_mm_add_epi16(right, half), 6));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + std::size_t(i) * kSampleStep), packed);
        }
#endif
        for (; i < cells; ++i) {
            for (int m = 0; m < kSampleStep; ++m) {
                const bool left = m < 2;
                const std::uint16_t *a = l + std::size_t(left ? i : i + 1) * 4;
                const std::uint16_t *b = l + std::size_t(left ? i + 1 : i + 2) * 4;
                const int wa = left ? kBefore[m] : kAt[m], wb = left ? kAt[m] : kAfter[m];
                std::uint32_t pixel = 0;
                for (int c = 0; c < 4; ++c)
                    pixel |= std::uint32_t((a[c] * wa + b[c] * wb + 32) >> 6) << (8 * c);
                dst[i * kSampleStep + m] = pixel;
            }
        }
    }
}

// The rectangles of device pixels inside `device` that the painter's clip
// may let through: the clip's region, grown by two pixels (a clip path's
// region leaves out its antialiased edge), or its bounds when the region is
// made of many pieces. The clip itself still decides what is painted.
QList<QRect> clippedParts(QPainter &p, const QRect &device)
{
    if (!p.hasClipping())
        return {device};
    const QTransform world = p.worldTransform();
    PointPainting::useDevicePixels(p);
    const QRegion clip = p.clipRegion().intersected(device.adjusted(-2, -2, 2, 2));
    p.setWorldTransform(world);
    if (clip.rectCount() > 8)
        return {clip.boundingRect().adjusted(-2, -2, 2, 2).intersected(device)};
    QRegion grown;
    for (const QRect &r : clip)
        grown += r.adjusted(-2, -2, 2, 2);
    grown &= device;
    return QList<QRect>(grown.begin(), grown.end());
}

// Paints what `fill` paints over `rect` (points, through the painter's
// world transform) at a quarter of the device resolution and scales it up
// smoothly. For fills that change by a fraction of a level from one pixel to
// the next (the backdrop's gradient and glow) the result stays within a
// level of filling every pixel, at a fraction of the cost: the bilinear
// scaling reproduces a linear ramp exactly. The samples lie on a grid fixed
// to the window, so every band of an export samples the same points, and
// they are taken only around the pixels the clip lets through. False
// (nothing painted) when the transform is more than a scale and a move.
bool paintSmoothFill(QPainter &p, const QRectF &rect, const std::function<void(QPainter &, const QRectF &)> &fill)
{
    constexpr int k = kSampleStep;
    const QTransform world = PointPainting::toDevicePixels(p);
    if (world.type() > QTransform::TxScale || !world.isInvertible())
        return false;
    const QRectF mapped = world.mapRect(rect);
    if (!std::isfinite(mapped.width()) || !std::isfinite(mapped.height()) || std::abs(mapped.x()) > 1e8
        || std::abs(mapped.y()) > 1e8 || mapped.width() > 1e8 || mapped.height() > 1e8)
        return false;
    // Whole pixels only: the antialiased edge of a fractional rectangle is
    // filled at full resolution.
    const QRect paintable = PointPainting::paintableBounds(p);
    const QRect inside = PointPainting::wholePixelsInside(mapped);
    const QRegion edge = QRegion(mapped.toAlignedRect().intersected(paintable)).subtracted(QRegion(inside));
    if (!edge.isEmpty()) {
        p.save();
        PointPainting::clipToDevicePixels(p, edge, Qt::IntersectClip);
        fill(p, rect);
        p.restore();
    }
    const QRect device = paintable.intersected(inside);
    if (device.isEmpty())
        return true;
    for (const QRect &part : clippedParts(p, device)) {
        const int x0 = cellOf(part.left()) - 1, y0 = cellOf(part.top()) - 1;
        const int x1 = cellOf(part.right()) + 2, y1 = cellOf(part.bottom()) + 2;
        QImage samples(x1 - x0, y1 - y0, QImage::Format_RGB32);
        if (samples.isNull())
            return false;
        const QRectF covered(qreal(x0) * k, qreal(y0) * k, qreal(samples.width()) * k,
                             qreal(samples.height()) * k);
        {
            QPainter q(&samples);
            q.setRenderHints(p.renderHints());
            q.setTransform(world * QTransform::fromTranslate(-covered.x(), -covered.y())
                           * QTransform::fromScale(1.0 / k, 1.0 / k));
            fill(q, world.inverted().mapRect(covered));
        }
        // The pixels are made a few rows at a time in a buffer the thread
        // keeps, so that the bands of an export (and later exports) do not
        // take fresh memory for them every time.
        const int firstCell = cellOf(part.left()), lastCell = cellOf(part.right());
        const int width = (lastCell - firstCell + 1) * k;
        const int rows = std::clamp(kScratchPixels / width, 1, part.height());
        thread_local std::vector<std::uint32_t> scratch;
        try {
            if (scratch.size() < std::size_t(width) * std::size_t(rows))
                scratch.resize(std::size_t(width) * std::size_t(rows));
        } catch (const std::bad_alloc &) {
            return false;
        }
        p.save();
        PointPainting::useDevicePixels(p);
        for (int top = part.top(); top <= part.bottom(); top += rows) {
            const int bottom = std::min(top + rows - 1, part.bottom());
            upscaleCells(samples, QPoint(x0, y0), firstCell, lastCell, top, bottom, scratch.data());
            const QImage chunk(reinterpret_cast<const uchar *>(scratch.data()), width, bottom - top + 1,
                               qsizetype(width) * 4, QImage::Format_RGB32);
            p.drawImage(QPoint(part.left(), top), chunk,
                        QRect(part.left() - firstCell * k, 0, part.width(), bottom - top + 1));
        }
        p.restore();
    }
    return true;
}

} // namespace

void paintBackdrop(QPainter &p, const BackdropPreset &preset, const Picture &image, const QRectF &rect)
{
    if (!image.isNull()) {
        drawAspectFill(p, image, rect);
        paintBackdropShade(p, rect);
        return;
    }
    QList<QColor> colors;
    for (const QColor &c : preset.colors)
        colors.append(convertedColor(c, QColor(Qt::black)));
    QBrush base(colors.isEmpty() ? QColor::fromRgbF(0.10f, 0.10f, 0.11f) : colors.first());
    if (colors.size() >= 2) {
        QLinearGradient gradient = angledGradient(rect, -35);
        for (int i = 0; i < colors.size(); ++i)
            gradient.setColorAt(qreal(i) / (colors.size() - 1), colors[i]);
        base = QBrush(gradient);
    }
    const bool opaque = std::all_of(colors.begin(), colors.end(), [](const QColor &c) { return c.alpha() == 255; });
    const bool smooth = base.style() != Qt::SolidPattern && opaque;
    if (preset.isPlain) {
        if (!smooth || !paintSmoothFill(p, rect, [&](QPainter &q, const QRectF &area) { q.fillRect(area, base); }))
            p.fillRect(rect, base);
        return;
    }
    const QPointF centre(0.84 * rect.right(), rect.top() + 0.84 * rect.height());
    const qreal startRadius = 0.02 * std::min(rect.width(), rect.height());
    const qreal endRadius = 0.56 * std::max(rect.width(), rect.height());
    QRadialGradient glow(centre, endRadius, centre, startRadius);
    glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.22f));
    glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    // The disc inside the start radius stays unpainted (Qt would fill it
    // with the start colour). Only the small square around the disc needs
    // a path clip; the rest of the canvas is filled through rectangles.
    const QRectF discBounds(centre.x() - startRadius, centre.y() - startRadius, 2 * startRadius,
                            2 * startRadius);
    const QTransform transform = PointPainting::toDevicePixels(p);
    const QRect square = transform.mapRect(discBounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    const QRegion outside = QRegion(transform.mapRect(rect).toAlignedRect()).subtracted(QRegion(square));
    p.save();
    PointPainting::clipToDevicePixels(p, outside, Qt::IntersectClip);
    // Away from the disc, the gradient and the glow are both smooth: one
    // fill of both at a quarter of the resolution, scaled up.
    const bool smoothed = smooth && paintSmoothFill(p, rect, [&](QPainter &q, const QRectF &area) {
        q.fillRect(area, base);
        q.fillRect(area, glow);
    });
    if (!smoothed) {
        p.fillRect(rect, base);
        p.fillRect(rect, glow);
    }
    p.restore();
    // The square around the disc at full resolution, where it can show.
    if (!square.intersects(PointPainting::paintableBounds(p)))
        return;
    p.save();
    PointPainting::clipToDevicePixels(p, QRegion(square), Qt::IntersectClip);
    p.fillRect(rect, base);
    p.restore();
    QPainterPath nearDisc;
    nearDisc.addRect(transform.inverted().mapRect(QRectF(square)).intersected(rect));
    QPainterPath disc;
    disc.addEllipse(centre, startRadius, startRadius);
    p.save();
    p.setClipPath(nearDisc.subtracted(disc), Qt::IntersectClip);
    p.fillRect(rect, glow);
    p.restore();
}

void paintBackdropShade(QPainter &p, const QRectF &rect)
{
    QLinearGradient darkening = angledGradient(rect, -90);
    darkening.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.10f));
    darkening.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.15f));
    p.fillRect(rect, darkening);
}

namespace {

// `covered`: the part of the surface an opaque inset fill paints over next.
void drawSurfaceShadow(QPainter &p, const QRectF &rect, qreal cornerRadius, qreal shadow, const QRectF &covered)
{
    const std::optional<SurfaceShadow> look = surfaceShadow(shadow);
    if (!look)
        return;
    // The body is black at 0.18: its shadow is that much of the shadow's
    // colour, cast by a rounded rectangle (a nine-patch, not a full mask).
    const qreal bodyAlpha = 0.18;
    ShadowPainter::drawRoundedRectShadow(
        p, ShadowSpec{QColor::fromRgbF(0, 0, 0, float(look->alpha * bodyAlpha)), look->blurRadius,
                      QPointF(0, look->offsetY)},
        rect, cornerRadius, covered);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, float(bodyAlpha)));
    const QTransform world = PointPainting::toDevicePixels(p);
    const QRect inner = PointPainting::wholePixelsInside(world.mapRect(covered));
    if (covered.isEmpty() || world.type() > QTransform::TxScale || !inner.isValid()) {
        p.drawPath(roundedRect(rect, cornerRadius));
        return;
    }
    // The body is blended only around the part the inset fill covers next.
    p.save();
    PointPainting::clipToDevicePixels(p, QRegion(world.mapRect(rect).toAlignedRect()).subtracted(QRegion(inner)),
                                      Qt::IntersectClip);
    p.drawPath(roundedRect(rect, cornerRadius));
    p.restore();
}

} // namespace

// --- filters ---------------------------------------------------------------

Filters Filters::standard()
{
    return Filters{
        [](const QImage &bitmap, qreal cell, const QRect &region) {
            return PixelFilters::pixelate(bitmap, cell, region);
        },
        [](const QImage &bitmap, qreal radius, const QRect &region) {
            return PixelFilters::gaussianBlur(bitmap, radius, region);
        },
    };
}

std::optional<Picture> pixelatedImage(const Picture &image, float scale)
{
    if (image.isNull())
        return std::nullopt;
    const QImage result = PixelFilters::pixelate(image.bitmap(), scale);
    if (result.isNull())
        return std::nullopt;
    return Picture(result, image.size());
}

std::optional<Picture> blurredImage(const Picture &image, float radius)
{
    if (image.isNull())
        return std::nullopt;
    const QImage result = PixelFilters::gaussianBlur(image.bitmap(), radius);
    if (result.isNull())
        return std::nullopt;
    return Picture(result, image.size());
}

QColor convertedColor(const QColor &color, const QColor &fallback)
{
    if (!color.isValid())
        return fallback;
    const QColor rgb = color.toRgb();
    return rgb.isValid() ? rgb : fallback;
}

// --- burn-in -----------------------------------------------------------------

QRectF renderRect(const QRectF &unitRect, const QSizeF &size)
{
    const QRectF r = UnitGeometry::normalizedUnitRect(unitRect);
    return QRectF(r.x() * size.width(), r.y() * size.height(), r.width() * size.width(),
                  r.height() * size.height());
}

qreal textFontSize(qreal rectHeight, qreal strength)
{
    return clampValue(rectHeight * strength / 100, 16, 46);
}

qreal counterDiameter(qreal strength)
{
    return std::max<qreal>(24, strength);
}

qreal counterFontSize(qreal strength)
{
    return std::max<qreal>(12, counterDiameter(strength) * 0.45);
}

QRectF cursorStampBox(const QRectF &rect)
{
    const qreal w = std::max<qreal>(rect.width(), 24);
    const qreal h = std::max<qreal>(rect.height(), 30);
    return QRectF(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);
}

QRectF magnifierPopout(const AnnotationElement &element, const QSizeF &size)
{
    if (element.popoutRect)
        return renderRect(*element.popoutRect, size);
    // The placement rule is written for a y-up drawing: place the source
    // there and turn the result back.
    const QRectF source = renderRect(element.rect, size);
    const QRectF upSource(source.x(), size.height() - source.bottom(), source.width(), source.height());
    const QRectF up = magnifierPopoutRect(upSource, size, element.strength, false);
    return QRectF(up.x(), size.height() - up.y() - up.height(), up.width(), up.height());
}

QColor redactionFallbackColor()
{
    return QColor::fromRgbF(0.10f, 0.11f, 0.13f);
}

Picture render(const Picture &image, const QList<AnnotationElement> &annotations)
{
    return render(image, annotations, Filters::standard());
}

Picture render(const Picture &image, const QList<AnnotationElement> &annotations, const Filters &filters)
{
    if (image.isNull())
        return {};
    const qreal scale = image.scale();
    QImage bitmap = newBitmap(image.size(), scale);
    if (bitmap.isNull())
        return {};
    {
        QPainter p(&bitmap);
        beginPoints(p, scale);
        const QRectF full(QPointF(0, 0), image.size());
        drawPicture(p, image, full);
        ExportImagery imagery(image, filters);
        const AnnotationLook look = AnnotationLook::exportLook();
        for (const AnnotationElement &element : annotations)
            AnnotationPainter::draw(p, element, image.size(), look, imagery);
    }
    return Picture(bitmap, image.size());
}

// --- composition -----------------------------------------------------------

QSizeF canvasSize(const QSizeF &size, const QString &ratio)
{
    qreal target = 0;
    if (ratio == QLatin1String("16:9"))
        target = 16.0 / 9.0;
    else if (ratio == QLatin1String("4:3"))
        target = 4.0 / 3.0;
    else if (ratio == QLatin1String("1:1"))
        target = 1.0;
    else if (ratio == QLatin1String("9:16"))
        target = 0.5625;
    else
        return size;
    const qreal current = size.width() / std::max<qreal>(size.height(), 1);
    if (target < current)
        return QSizeF(size.width(), size.width() / target);
    return QSizeF(size.height() * target, size.height());
}

QRectF alignedRect(const QSizeF &size, const QRectF &rect, Alignment alignment)
{
    qreal x = rect.center().x() - size.width() / 2;
    qreal y = rect.center().y() - size.height() / 2;
    switch (alignment) {
    case Alignment::topLeading:
    case Alignment::leading:
    case Alignment::bottomLeading:
        x = rect.left();
        break;
    case Alignment::topTrailing:
    case Alignment::trailing:
    case Alignment::bottomTrailing:
        x = rect.right() - size.width();
        break;
    default:
        break;
    }
    switch (alignment) {
    case Alignment::topLeading:
    case Alignment::top:
    case Alignment::topTrailing:
        y = rect.top();
        break;
    case Alignment::bottomLeading:
    case Alignment::bottom:
    case Alignment::bottomTrailing:
        y = rect.bottom() - size.height();
        break;
    default:
        break;
    }
    return QRectF(QPointF(x, y), size);
}

ComposeGeometry composeGeometry(const QSizeF &imageSize, qreal padding, qreal inset, const QString &ratio,
                                Alignment alignment)
{
    const QSizeF surface(imageSize.width() + 2 * inset, imageSize.height() + 2 * inset);
    const QSizeF base(surface.width() + 2 * padding, surface.height() + 2 * padding);
    const QSizeF canvas = canvasSize(base, ratio);
    const QRectF padded = QRectF(QPointF(0, 0), canvas).adjusted(padding, padding, -padding, -padding);
    const QRectF surfaceRect = alignedRect(surface, padded, alignment);
    return ComposeGeometry{canvas, surfaceRect, surfaceRect.adjusted(inset, inset, -inset, -inset)};
}

std::optional<SurfaceShadow> surfaceShadow(qreal shadow)
{
    if (!(shadow > 0) || !finite(shadow))
        return std::nullopt;
    return SurfaceShadow{std::min(std::max(shadow / 120 * 0.34, 0.0), 0.42), 0.26 * shadow, 0.72 * shadow};
}

void paintSurface(QPainter &p, const QRectF &surfaceRect, qreal radius, qreal shadow, const QColor &insetColor)
{
    const QColor fill = convertedColor(insetColor, QColor::fromRgbF(0.10f, 0.11f, 0.13f));
    // An opaque inset hides the middle of the surface (away from its
    // rounded corners) completely.
    const qreal corner = std::min(radius, std::min(surfaceRect.width(), surfaceRect.height()) / 2);
    const QRectF hidden = fill.alpha() == 255
        ? surfaceRect.adjusted(corner * 0.3 + 1, corner * 0.3 + 1, -corner * 0.3 - 1, -corner * 0.3 - 1)
        : QRectF();
    drawSurfaceShadow(p, surfaceRect, radius, shadow, hidden.isValid() ? hidden : QRectF());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QPainterPath surface = roundedRect(surfaceRect, radius);
    // In bands: at once instead of in parts on Qt's thread pool, the same
    // pixels.
    PaintBands::paint(p, surfaceRect.toAlignedRect(), [&] { p.drawPath(surface); }, PaintBands::surfaceRows);
}

QPainterPath surfaceClip(const QRectF &surfaceRect, qreal radius, const QRectF &content)
{
    // The content is cut by the surface's rounded corners; when its four
    // corners lie inside the (convex) surface nothing is cut. Square corners
    // cut nothing: the content lies inside the surface's rectangle (a path's
    // far edges do not count as inside it, and as a clip they would cut a
    // device frame's last row and column, which reach the bitmap's edge).
    if (!(radius > 0) || !finite(radius))
        return {};
    const QPainterPath surface = roundedRect(surfaceRect, radius);
    const bool inside = surface.contains(content.topLeft()) && surface.contains(content.topRight())
        && surface.contains(content.bottomLeft()) && surface.contains(content.bottomRight());
    return inside ? QPainterPath() : surface;
}

Picture compose(const Picture &image, const BackdropPreset &preset, qreal padding, qreal inset,
                qreal cornerRadius, qreal shadow, const QString &ratio, Alignment alignment,
                const QColor &insetColor, const Picture &backgroundImage)
{
    if (preset == BackdropPreset::none() && backgroundImage.isNull())
        return image;
    if (image.isNull())
        return image;
    const ComposeGeometry g = composeGeometry(image.size(), padding, inset, ratio, alignment);
    const qreal scale = image.scale();
    // The numbers may come from a stored preset: a canvas without a positive
    // size, or one over the pixel budget, is not drawn at all.
    const qreal w = g.canvasSize.width() * scale, h = g.canvasSize.height() * scale;
    if (!(w >= 1) || !(h >= 1) || !finite(w) || !finite(h) || w * h > kMaxCanvasPixels
        || !finite(g.surfaceRect.x()) || !finite(g.surfaceRect.y()))
        return image;
    QImage bitmap = newBitmap(g.canvasSize, scale);
    if (bitmap.isNull())
        return image;
    const qreal radius = finite(cornerRadius) && cornerRadius > 0 ? cornerRadius : 0;
    {
        QPainter p(&bitmap);
        beginPoints(p, scale);
        // Over the bitmap's whole pixels: its last column and row may stand
        // only partly inside the canvas's size in points.
        paintBackdrop(p, preset, backgroundImage, wholePixelsAround(p, QRectF(QPointF(0, 0), g.canvasSize)));
        // The surface too, where it lies on the canvas's edge.
        const QRectF surface = reachingCanvasEdges(p.worldTransform(), g.surfaceRect, g.canvasSize);
        paintSurface(p, surface, radius, shadow, insetColor);
        const QPainterPath clip = surfaceClip(surface, radius, g.imageRect);
        p.save();
        if (!clip.isEmpty())
            p.setClipPath(clip, Qt::IntersectClip);
        drawPicture(p, image, g.imageRect);
        p.restore();
    }
    return Picture(bitmap, g.canvasSize);
}

// --- analysis --------------------------------------------------------------

QColor averageEdgeColor(const Picture &image)
{
    return averageEdgeColor(image.bitmap());
}

QColor averageEdgeColor(const QImage &input)
{
    const QColor fallback = QColor::fromRgbF(0.10f, 0.11f, 0.13f);
    if (input.isNull() || input.width() <= 0 || input.height() <= 0)
        return fallback;
    QImage bitmap = input;
    if (bitmap.colorSpace().isValid() && bitmap.colorSpace() != QColorSpace(QColorSpace::SRgb))
        bitmap = bitmap.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (bitmap.isNull())
        return fallback;

    struct ColorBucket
    {
        double red = 0, green = 0, blue = 0, weight = 0;
        bool used = false;
    };
    // Keys 0...4095, iterated in key order when the winner is chosen.
    std::vector<ColorBucket> buckets(4096);

    const int W = bitmap.width(), H = bitmap.height();
    const int L = std::min(140, std::max(W, H));
    const int stepX = std::max(W / L, 1), stepY = std::max(H / L, 1);
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    const double reach = std::max(std::hypot(cx, cy), 1.0);
    auto quantised = [](double v) { return std::clamp(int(std::round(v * 15)), 0, 15); };

    auto addColor = [&](int x, int y) {
        const QRgb px = reinterpret_cast<const QRgb *>(bitmap.constScanLine(std::clamp(y, 0, H - 1)))
            [std::clamp(x, 0, W - 1)];
        const double r = qRed(px) / 255.0, g = qGreen(px) / 255.0, b = qBlue(px) / 255.0;
        const double a = std::max(qAlpha(px) / 255.0, 0.15);
        const double chroma = std::max({r, g, b}) - std::min({r, g, b});
        const double d = std::hypot(x - cx, y - cy) / reach;
        const double k = std::max(1 - d, 0.0) * 1.25 + 0.65;
        const double n = std::max(1 - chroma / 0.32, 0.0);
        const double w = a * k * (std::pow(n, 2.2) * 2.8 + 0.35);
        const int key = quantised(r) * 256 + quantised(g) * 16 + quantised(b);
        ColorBucket &bucket = buckets[std::size_t(key)];
        bucket.red += r * w;
        bucket.green += g * w;
        bucket.blue += b * w;
        bucket.weight += w;
        bucket.used = true;
    };
    for (int x = 0; x < W; x += stepX)
        for (int y = 0; y < H; y += stepY)
            addColor(x, y);

    const ColorBucket *best = nullptr;
    for (const ColorBucket &bucket : buckets) {
        if (bucket.used && (!best || bucket.weight > best->weight))
            best = &bucket;
    }
    if (!best)
        return QColor::fromRgbF(0, 0, 0);
    const double div = std::max(best->weight, 0.001);
    return QColor::fromRgbF(float(std::clamp(best->red / div, 0.0, 1.0)),
                            float(std::clamp(best->green / div, 0.0, 1.0)),
                            float(std::clamp(best->blue / div, 0.0, 1.0)));
}

std::optional<Picture> crop(const Picture &image, const QRectF &unitRect)
{
    if (image.isNull())
        return std::nullopt;
    const std::optional<QRect> cut = cropCut(image.pixelSize(), unitRect);
    if (!cut)
        return std::nullopt;
    QImage piece = image.bitmap().copy(*cut);
    if (piece.isNull())
        return std::nullopt;
    piece.setDevicePixelRatio(1.0);
    return Picture(piece, QSizeF(cut->size()));
}

std::optional<QRect> cropCut(const QSize &pixels, const QRectF &unitRect)
{
    const QRectF r = UnitGeometry::normalizedUnitRect(unitRect, QSizeF(0.02, 0.02));
    const double left = std::floor(r.x() * pixels.width());
    const double top = std::floor(r.y() * pixels.height());
    const double right = std::ceil(r.x() * pixels.width() + r.width() * pixels.width());
    const double bottom = std::ceil(r.y() * pixels.height() + r.height() * pixels.height());
    if (!finite(left) || !finite(top) || !finite(right) || !finite(bottom))
        return std::nullopt;
    // The ceiled far edge may pass the bitmap by a pixel through rounding:
    // only pixels of the bitmap are cut.
    const QRect cut = QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1))
                          .intersected(QRect(QPoint(0, 0), pixels));
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

Picture firstVideoFrame(const QString &path, qreal maxDimension, const VideoFrameReadFunction &reader)
{
    if (!reader)
        return {};
    const int limit = finite(maxDimension) && maxDimension >= 1 ? int(std::min(maxDimension, 1e6)) : 1;
    QImage frame = reader(path, limit);
    if (frame.isNull())
        return {};
    frame.setDevicePixelRatio(1.0);
    return Picture(frame, QSizeF(frame.size()));
}

} // namespace ImageProcessing
