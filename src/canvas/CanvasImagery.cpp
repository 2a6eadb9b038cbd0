#include "canvas/CanvasImagery.h"

#include "model/AnnotationElement.h"
#include "render/PointPainting.h"
#include "render/PixelFilters.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The device origin of the drawing space (rounded to a whole device pixel)
// when `toDevice` maps one drawing unit to `pixelsPerUnit` device pixels
// with no rotation; nothing otherwise.
std::optional<QPointF> deviceOrigin(const QTransform &toDevice, qreal pixelsPerUnit)
{
    if (toDevice.type() > QTransform::TxScale || !(pixelsPerUnit > 0))
        return std::nullopt;
    const qreal tolerance = 1e-6 * pixelsPerUnit;
    if (std::abs(toDevice.m11() - pixelsPerUnit) > tolerance || std::abs(toDevice.m22() - pixelsPerUnit) > tolerance)
        return std::nullopt;
    const QPointF origin = toDevice.map(QPointF(0, 0));
    if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()) || std::abs(origin.x()) > 1e7
        || std::abs(origin.y()) > 1e7)
        return std::nullopt;
    return QPointF(std::round(origin.x()), std::round(origin.y()));
}

// Puts `source` of `image` down 1:1 at `target` (device pixels, the painter
// in device pixels: PointPainting::useDevicePixels()). The raster engine
// hands every blend of 96 rows or more to its thread pool, in pieces of 64;
// for a patch of a repaint the hand-over (waking the threads and waiting for
// them) costs more than the blend itself, so small pieces go down in bands
// it keeps on this thread. The bands are whole device pixels, so they meet
// without a seam at any scale of the screen.
void putDown(QPainter &painter, const QPoint &target, const QImage &image, const QRect &source)
{
    constexpr int kBand = 64;
    constexpr qint64 kSmall = 512 * 512;
    if (qint64(source.width()) * source.height() > kSmall || source.height() <= kBand) {
        painter.drawImage(target, image, source);
        return;
    }
    for (int y = 0; y < source.height(); y += kBand) {
        const int rows = std::min(kBand, source.height() - y);
        painter.drawImage(target + QPoint(0, y), image, QRect(source.x(), source.y() + y, source.width(), rows));
    }
}

constexpr std::size_t kMaxMasks = 8;
constexpr std::size_t kMaxFilteredLayers = 6;
constexpr std::size_t kMaxDrawings = 32;
constexpr qint64 kMaxDrawingBytes = 64ll << 20;

} // namespace

CanvasImagery::CanvasImagery(const ImageProcessing::Filters &filters)
    : m_filters(filters)
{
}

void CanvasImagery::setFilters(const ImageProcessing::Filters &filters)
{
    m_filters = filters;
    const Picture capture = m_capture;
    const QSizeF size = m_size;
    const qreal scale = m_deviceScale;
    clear();
    setCapture(capture, size, scale);
}

void CanvasImagery::setCapture(const Picture &capture, const QSizeF &size, qreal deviceScale)
{
    const qreal w = std::ceil(size.width() * deviceScale - 1e-6);
    const qreal h = std::ceil(size.height() * deviceScale - 1e-6);
    const QSize layerSize = capture.isNull() || !(w >= 1) || !(h >= 1) || !std::isfinite(w * h) || w * h > 64e6
        ? QSize()
        : QSize(int(w), int(h));
    if (capture.isSameObject(m_capture) && layerSize == m_layerSize && size == m_size
        && deviceScale == m_deviceScale)
        return;
    clear();
    m_capture = capture;
    m_size = size;
    m_deviceScale = deviceScale;
    m_layerSize = layerSize;
}

void CanvasImagery::clear()
{
    m_capture = Picture();
    m_size = QSizeF();
    m_layerSize = QSize();
    m_scaled = QImage();
    m_pixelated.clear();
    m_blurred.clear();
    m_masks.clear();
    m_crop.reset();
    m_piece.reset();
    m_drawings.clear();
}

int CanvasImagery::cachedCount() const
{
    return int(!m_scaled.isNull()) + int(m_pixelated.size() + m_blurred.size() + m_masks.size())
        + int(m_crop.has_value()) + int(m_piece.has_value()) + int(m_drawings.size());
}

const QImage &CanvasImagery::scaledCapture()
{
    if (m_scaled.isNull() && m_layerSize.isValid() && !m_capture.isNull()) {
        const QImage &bitmap = m_capture.bitmap();
        m_scaled = bitmap.size() == m_layerSize
            ? bitmap
            : bitmap.scaled(m_layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (m_scaled.format() != QImage::Format_ARGB32_Premultiplied)
            m_scaled = m_scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return m_scaled;
}

const QImage *CanvasImagery::lookUp(FilteredLayers &layers, qreal parameter, const std::function<QImage()> &compute)
{
    auto found = std::find_if(layers.begin(), layers.end(),
                              [&](const FilteredLayer &layer) { return layer.parameter == parameter; });
    if (found == layers.end()) {
        if (layers.size() >= kMaxFilteredLayers)
            layers.erase(layers.begin());
        layers.push_back(FilteredLayer{parameter, compute()});
    } else {
        std::rotate(found, found + 1, layers.end());
    }
    return layers.back().image.isNull() ? nullptr : &layers.back().image;
}

const QImage *CanvasImagery::pixelatedLayer(qreal cell)
{
    return lookUp(m_pixelated, cell, [&] {
        // The cells are capture pixels: pixelate the capture itself, then
        // scale the result to the display.
        const QImage &bitmap = m_capture.bitmap();
        if (!m_filters.pixelate || !m_layerSize.isValid() || bitmap.isNull())
            return QImage();
        const QImage pixelated = m_filters.pixelate(bitmap, cell, bitmap.rect());
        if (pixelated.isNull())
            return QImage();
        return pixelated.size() == m_layerSize
            ? pixelated
            : pixelated.scaled(m_layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

const QImage *CanvasImagery::blurredLayer(qreal sigma)
{
    return lookUp(m_blurred, sigma, [&] {
        const QImage &scaled = scaledCapture();
        if (!m_filters.blur || scaled.isNull())
            return QImage();
        const QImage layer = m_filters.blur(scaled, sigma, scaled.rect());
        return layer.size() == m_layerSize ? layer : QImage();
    });
}

void CanvasImagery::drawLayer(QPainter &painter, const QImage &layer, const QRectF &area) const
{
    if (layer.isNull() || area.isEmpty() || !(m_size.width() > 0) || !(m_size.height() > 0))
        return;
    const QRectF full(QPointF(0, 0), m_size);
    const QRectF piece = area.intersected(full);
    if (piece.isEmpty())
        return;
    const qreal sx = layer.width() / m_size.width();
    const qreal sy = layer.height() / m_size.height();
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    if (const std::optional<QPointF> origin = deviceOrigin(toDevice, m_deviceScale)) {
        // One layer pixel per device pixel: copy the pixels under the area.
        const QRect device = toDevice.mapRect(piece).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRect source = device.translated(-origin->toPoint()).intersected(layer.rect());
        if (source.isEmpty())
            return;
        painter.save();
        PointPainting::useDevicePixels(painter);
        putDown(painter, source.topLeft() + origin->toPoint(), layer, source);
        painter.restore();
        return;
    }
    painter.drawImage(piece, layer, QRectF(piece.x() * sx, piece.y() * sy, piece.width() * sx, piece.height() * sy));
}

void CanvasImagery::drawCapture(QPainter &painter, const QRectF &area)
{
    drawLayer(painter, scaledCapture(), area);
}

bool CanvasImagery::drawPixelated(QPainter &painter, const QRectF &area, qreal cell)
{
    const QImage *layer = pixelatedLayer(cell);
    if (!layer)
        return false;
    drawLayer(painter, *layer, area);
    return true;
}

bool CanvasImagery::drawBlurred(QPainter &painter, const QRectF &area, qreal radius, BlurUnit unit)
{
    if (m_capture.isNull() || !m_layerSize.isValid())
        return false;
    // The layer's blur in its own pixels.
    const qreal sigma = unit == BlurUnit::capturePixels
        ? radius * m_layerSize.width() / std::max(1, m_capture.pixelSize().width())
        : radius * m_deviceScale;
    const QImage *layer = blurredLayer(sigma);
    if (!layer)
        return false;
    drawLayer(painter, *layer, area);
    return true;
}

const FeatherMask &CanvasImagery::featherMask(const QSizeF &size, qreal cornerRadius, qreal sigma, int reach)
{
    for (auto it = m_masks.begin(); it != m_masks.end(); ++it) {
        if (it->sigma == sigma && it->cornerRadius == cornerRadius && it->size.width() == size.width()
            && it->size.height() == size.height()) {
            std::rotate(it, it + 1, m_masks.end());
            return m_masks.back().mask;
        }
    }
    // Least recently used first. Each keeps only a short mask, whose size
    // follows the blur, not the patch.
    if (m_masks.size() >= kMaxMasks)
        m_masks.erase(m_masks.begin());
    m_masks.push_back(Mask{size, cornerRadius, sigma, FeatherMask::roundedRect(size, cornerRadius, sigma, reach)});
    return m_masks.back().mask;
}

// The blur patch is the cached blurred layer shown through the patch's
// rounded mask, itself blurred by the same radius: inside, the capture shows
// blurred; at the edge it fades out over about the radius, as a blurred
// masked layer does, without blurring the capture per repaint. The mask is
// cached by its size, so moving the patch reuses it; its position is
// snapped to whole device pixels (a feathered edge cannot show the
// fraction). The layer is put down piece by piece of the mask: where the
// mask covers fully it is put down as it is, elsewhere through the mask's
// pixels there, and only where the painter can still paint. No picture of
// the whole patch is made, so a patch resized at every step of a drag costs
// its edges and one copy of its inside.
bool CanvasImagery::drawFeathered(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal radius)
{
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    const std::optional<QPointF> origin = deviceOrigin(toDevice, m_deviceScale);
    if (!origin)
        return AnnotationImagery::drawFeathered(painter, rect, cornerRadius, radius);
    const qreal sigma = radius * m_deviceScale;
    const QImage *layer = blurredLayer(sigma);
    if (!layer)
        return false;
    const QRectF bounds = toDevice.mapRect(rect.normalized());
    if (bounds.isEmpty())
        return true;
    const QPointF snapped(std::round(bounds.left()), std::round(bounds.top()));
    const int reach = PixelFilters::blurReach(sigma);
    const FeatherMask &mask = featherMask(bounds.size(), cornerRadius * m_deviceScale, sigma, reach);
    if (mask.isNull())
        return false;
    // Device pixels: the mask's top-left corner and the layer's.
    const QPoint target = snapped.toPoint() - QPoint(reach, reach);
    const QPoint layerOrigin = origin->toPoint();
    const QRect paintable = PointPainting::paintableBounds(painter);
    painter.save();
    PointPainting::useDevicePixels(painter);
    for (const FeatherMask::Piece &piece : mask.pieces()) {
        // The part of the piece over the layer that can still show, in
        // device pixels.
        const QRect device = piece.area.translated(target)
                                 .intersected(layer->rect().translated(layerOrigin))
                                 .intersected(paintable);
        if (device.isEmpty())
            continue;
        const QRect source = device.translated(-layerOrigin);
        if (piece.opaque) {
            putDown(painter, device.topLeft(), *layer, source);
            continue;
        }
        QImage part = layer->copy(source);
        if (part.isNull())
            continue;
        {
            QPainter t(&part);
            t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            t.drawImage(0, 0, mask.image(device.translated(-target)));
        }
        putDown(painter, device.topLeft(), part, part.rect());
    }
    painter.restore();
    return true;
}

std::optional<Picture> CanvasImagery::cropped(const QRectF &unitRect)
{
    if (!m_crop || !exactlyEqual(m_crop->first, unitRect))
        m_crop.emplace(unitRect, ImageProcessing::crop(m_capture, unitRect));
    return m_crop->second;
}

void CanvasImagery::drawPicture(QPainter &painter, const Picture &picture, const QRectF &target)
{
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    if (picture.isNull() || toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) {
        AnnotationImagery::drawPicture(painter, picture, target);
        return;
    }
    // Scaled once to its size on the device, then copied per repaint.
    const QRectF device = toDevice.mapRect(target);
    const QSize size(int(std::lround(device.width())), int(std::lround(device.height())));
    if (size.isEmpty() || double(size.width()) * size.height() > 64e6) {
        AnnotationImagery::drawPicture(painter, picture, target);
        return;
    }
    if (!m_piece || !m_piece->source.isSameObject(picture) || m_piece->size != size)
        m_piece = ScaledPiece{picture, size,
                              picture.bitmap().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
    painter.save();
    PointPainting::useDevicePixels(painter);
    putDown(painter, QPoint(int(std::lround(device.left())), int(std::lround(device.top()))), m_piece->image,
            m_piece->image.rect());
    painter.restore();
}

void CanvasImagery::drawCached(QPainter &painter, const QByteArray &key, const QRectF &bounds,
                               const std::function<void(QPainter &)> &paint)
{
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    const qreal scale = toDevice.m11();
    if (toDevice.type() > QTransform::TxScale || !(scale > 0) || std::abs(toDevice.m22() - scale) > 1e-9 * scale) {
        paint(painter);
        return;
    }
    const QRectF device = toDevice.mapRect(bounds);
    if (device.isEmpty() || !std::isfinite(device.width() * device.height()) || device.width() * device.height() > 16e6) {
        paint(painter);
        return;
    }
    const QSize size(int(std::ceil(device.width())) + 2, int(std::ceil(device.height())) + 2);
    auto found = std::find_if(m_drawings.begin(), m_drawings.end(), [&](const Drawing &d) {
        return d.key == key && d.scale == scale && d.size == size;
    });
    if (found == m_drawings.end()) {
        const QPointF floor(std::floor(device.left()), std::floor(device.top()));
        Drawing drawing{key, scale, size, device.topLeft() - floor, QImage(size, QImage::Format_ARGB32_Premultiplied)};
        if (drawing.image.isNull()) {
            paint(painter);
            return;
        }
        drawing.image.fill(Qt::transparent);
        {
            QPainter layer(&drawing.image);
            layer.setRenderHints(painter.renderHints());
            layer.setTransform(toDevice * QTransform::fromTranslate(-floor.x(), -floor.y()));
            paint(layer);
        }
        // Least recently used first; bounded in number and in bytes.
        qint64 bytes = drawing.image.sizeInBytes();
        for (const Drawing &d : m_drawings)
            bytes += d.image.sizeInBytes();
        while (!m_drawings.empty() && (m_drawings.size() >= kMaxDrawings || bytes > kMaxDrawingBytes)) {
            bytes -= m_drawings.front().image.sizeInBytes();
            m_drawings.erase(m_drawings.begin());
        }
        m_drawings.push_back(std::move(drawing));
    } else {
        std::rotate(found, found + 1, m_drawings.end());
    }
    found = m_drawings.end() - 1;
    const QPointF origin = device.topLeft() - found->phase;
    painter.save();
    PointPainting::useDevicePixels(painter);
    putDown(painter, QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))), found->image,
            found->image.rect());
    painter.restore();
}
