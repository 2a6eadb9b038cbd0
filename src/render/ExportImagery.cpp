#include "render/ExportImagery.h"

#include "render/PointPainting.h"

#include <QPainter>

#include <cmath>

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
    const QTransform world = painter.worldTransform();
    if (world.type() > QTransform::TxScale || !world.isInvertible())
        return area;
    const QRectF paintable = QRectF(PointPainting::paintableBounds(painter)).adjusted(-2, -2, 2, 2);
    return area.intersected(world.inverted().mapRect(paintable));
}

// Draws a filtered piece of the capture back where it came from.
void drawRegion(QPainter &painter, const QImage &piece, const QRect &region, qreal scale)
{
    painter.drawImage(QRectF(region.x() / scale, region.y() / scale, region.width() / scale,
                             region.height() / scale),
                      piece, QRectF(piece.rect()));
}

} // namespace

ExportImagery::ExportImagery(const Picture &image, const ImageProcessing::Filters &filters)
    : m_image(image)
    , m_filters(filters)
{
}

void ExportImagery::drawCapture(QPainter &p, const QRectF &area)
{
    const qreal scale = m_image.scale();
    const QRectF part = paintablePart(p, area);
    const QRect region = part.isEmpty() ? QRect() : pixelRegion(part, scale, m_image.pixelSize());
    if (!region.isEmpty())
        p.drawImage(QRectF(region.x() / scale, region.y() / scale, region.width() / scale, region.height() / scale),
                    m_image.bitmap(), QRectF(region));
}

bool ExportImagery::drawPixelated(QPainter &p, const QRectF &area, qreal cell)
{
    const QRectF part = paintablePart(p, area);
    if (part.isEmpty() && !pixelRegion(area, m_image.scale(), m_image.pixelSize()).isEmpty())
        return true; // none of it shows here
    const QRect region = part.isEmpty() ? QRect() : pixelRegion(part, m_image.scale(), m_image.pixelSize());
    const QImage piece = region.isEmpty() || !m_filters.pixelate ? QImage()
                                                                 : m_filters.pixelate(m_image.bitmap(), cell, region);
    if (piece.isNull())
        return false;
    drawRegion(p, piece, region, m_image.scale());
    return true;
}

bool ExportImagery::drawBlurred(QPainter &p, const QRectF &area, qreal radius, BlurUnit unit)
{
    const qreal scale = m_image.scale();
    const qreal pixels = unit == BlurUnit::capturePixels ? radius : radius * scale;
    const QRectF part = paintablePart(p, area);
    if (part.isEmpty() && !pixelRegion(area, scale, m_image.pixelSize()).isEmpty())
        return true; // none of it shows here
    const QRect region = part.isEmpty() ? QRect() : pixelRegion(part, scale, m_image.pixelSize());
    const QImage piece = region.isEmpty() || !m_filters.blur ? QImage() : m_filters.blur(m_image.bitmap(), pixels, region);
    if (piece.isNull())
        return false;
    drawRegion(p, piece, region, scale);
    return true;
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
