#include "render/ExportImagery.h"

#include "render/PointPainting.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace {

// The bitmap region under `points` (a rectangle in points), grown by one pixel
// for the antialiased edge, inside the bitmap.
QRect pixelRegion(const QRectF &points, qreal scale, const QSize &bitmapSize)
{
    const QRectF px(points.x() * scale, points.y() * scale, points.width() * scale, points.height() * scale);
    if (!std::isfinite(px.x()) || !std::isfinite(px.y()) || !std::isfinite(px.width())
        || !std::isfinite(px.height()))
        return {};
    return px.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), bitmapSize));
}

// `area` (points, through the painter's world transform) cut to what the
// painter can still paint, with two device pixels to spare so that smooth
// scaling reads the same neighbours at the edge of what shows. The export
// paints its output in bands: each band filters only its own part.
QRectF paintablePart(const QPainter &painter, const QRectF &area)
{
    const QTransform toDevice = PointPainting::toDevicePixels(painter);
    if (toDevice.type() > QTransform::TxScale || !toDevice.isInvertible())
        return area;
    const QRectF paintable = QRectF(PointPainting::paintableBounds(painter)).adjusted(-2, -2, 2, 2);
    return area.intersected(toDevice.inverted().mapRect(paintable));
}

// The bitmap region of `area` to draw: nothing (nullopt) when the area has
// pixels but none of them can show here, else the pixels of the part that
// can (an empty rectangle when the area holds none).
std::optional<QRect> regionToDraw(const QPainter &painter, const QRectF &area, const Picture &image)
{
    const QRectF part = paintablePart(painter, area);
    if (!part.isEmpty())
        return pixelRegion(part, image.scale(), image.pixelSize());
    if (!pixelRegion(area, image.scale(), image.pixelSize()).isEmpty())
        return std::nullopt;
    return QRect();
}

// Draws `source` of `bitmap` back where it came from: `region` of the capture.
void drawRegion(QPainter &painter, const QImage &bitmap, const QRectF &source, const QRect &region, qreal scale)
{
    painter.drawImage(QRectF(region.x() / scale, region.y() / scale, region.width() / scale,
                             region.height() / scale),
                      bitmap, source);
}

// `area` of the capture through one of the filters, drawn back in place;
// false when nothing could be computed for pixels that show.
bool drawFiltered(QPainter &p, const QRectF &area, const Picture &image,
                  const decltype(ImageProcessing::Filters::blur) &filter, qreal parameter)
{
    const std::optional<QRect> region = regionToDraw(p, area, image);
    if (!region)
        return true; // none of it shows here
    const QImage piece = region->isEmpty() || !filter ? QImage() : filter(image.bitmap(), parameter, *region);
    if (piece.isNull())
        return false;
    drawRegion(p, piece, QRectF(piece.rect()), *region, image.scale());
    return true;
}

} // namespace

ExportImagery::ExportImagery(const Picture &image, const ImageProcessing::Filters &filters)
    : m_image(image)
    , m_filters(filters)
{
}

void ExportImagery::drawCapture(QPainter &p, const QRectF &area)
{
    const std::optional<QRect> region = regionToDraw(p, area, m_image);
    if (region && !region->isEmpty())
        drawRegion(p, m_image.bitmap(), QRectF(*region), *region, m_image.scale());
}

bool ExportImagery::drawPixelated(QPainter &p, const QRectF &area, qreal cell)
{
    return drawFiltered(p, area, m_image, m_filters.pixelate, cell);
}

bool ExportImagery::drawBlurred(QPainter &p, const QRectF &area, qreal radius, BlurUnit unit)
{
    const qreal pixels = unit == BlurUnit::capturePixels ? radius : radius * m_image.scale();
    return drawFiltered(p, area, m_image, m_filters.blur, pixels);
}

std::optional<Picture> ExportImagery::cropped(const QRectF &unitRect)
{
    return ImageProcessing::crop(m_image, unitRect);
}

Picture ExportImagery::capture() const
{
    return m_image;
}

void ExportImagery::drawPicture(QPainter &p, const Picture &picture, const QRectF &target)
{
    PointPainting::drawPicture(p, picture, target);
}
