#include "canvas/CanvasGeometry.h"

#include "model/UnitGeometry.h"

#include <algorithm>
#include <cmath>

namespace CanvasGeometry {

QRectF fittedRect(const QSizeF &imageSize, const QSizeF &canvasSize)
{
    const qreal imageAspect = imageSize.width() / std::max<qreal>(imageSize.height(), 1);
    const qreal canvasAspect = canvasSize.width() / std::max<qreal>(canvasSize.height(), 1);
    qreal width = 0;
    qreal height = 0;
    if (canvasAspect < imageAspect) {
        width = canvasSize.width();
        height = imageAspect > 0 ? width / imageAspect : 0;
    } else {
        height = canvasSize.height();
        width = height * imageAspect;
    }
    return QRectF((canvasSize.width() - width) / 2, (canvasSize.height() - height) / 2, width, height);
}

QPointF clamp(const QPointF &point, const QRectF &rect)
{
    return QPointF(std::min(std::max(point.x(), rect.left()), rect.right()),
                   std::min(std::max(point.y(), rect.top()), rect.bottom()));
}

QRectF normalizedRect(const QPointF &from, const QPointF &to, const QRectF &imageRect)
{
    const QPointF a = clamp(from, imageRect);
    const QPointF b = clamp(to, imageRect);
    const QRectF unit((std::min(a.x(), b.x()) - imageRect.left()) / imageRect.width(),
                      (std::min(a.y(), b.y()) - imageRect.top()) / imageRect.height(),
                      std::abs(b.x() - a.x()) / imageRect.width(), std::abs(b.y() - a.y()) / imageRect.height());
    return UnitGeometry::normalizedUnitRect(unit, QSizeF(kMinimumUnitSide, kMinimumUnitSide));
}

QRectF rectInImage(const QRectF &unit, const QRectF &imageRect)
{
    const QRectF r = UnitGeometry::standardized(unit);
    return QRectF(imageRect.left() + r.x() * imageRect.width(), imageRect.top() + r.y() * imageRect.height(),
                  r.width() * imageRect.width(), r.height() * imageRect.height());
}

QRectF magnifierUnitPopoutRect(const QRectF &unitSource, const QRectF &imageRect, qreal zoom)
{
    const QSizeF size = imageRect.size();
    const QRectF source = rectInImage(unitSource, QRectF(QPointF(0, 0), size));
    const QRectF popout = magnifierPopoutRect(source, size, zoom, true);
    return QRectF(popout.x() / size.width(), popout.y() / size.height(), popout.width() / size.width(),
                  popout.height() / size.height());
}

QRectF interactionRect(const AnnotationElement &element, const QRectF &imageRect)
{
    if (element.tool == AnnotationTool::magnify && element.popoutRect)
        return rectInImage(*element.popoutRect, imageRect);
    return rectInImage(element.rect, imageRect);
}

QRectF hitArea(const AnnotationElement &element, const QRectF &imageRect)
{
    const QRectF r = interactionRect(element, imageRect);
    const qreal w = std::max(r.width(), kMinimumHitSide);
    const qreal h = std::max(r.height(), kMinimumHitSide);
    return QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
}

QPointF handlePosition(const QRectF &rect, AnnotationResizeHandle handle)
{
    return cornerPoint(rect, handle);
}

QPointF canvasPoint(const QPointF &widgetPoint, const QSizeF &widgetSize, qreal zoom)
{
    const QPointF centre(widgetSize.width() / 2, widgetSize.height() / 2);
    if (!(zoom > 0) || !std::isfinite(zoom))
        return widgetPoint;
    return centre + (widgetPoint - centre) / zoom;
}

QPointF widgetPoint(const QPointF &canvasPoint, const QSizeF &widgetSize, qreal zoom)
{
    const QPointF centre(widgetSize.width() / 2, widgetSize.height() / 2);
    if (!(zoom > 0) || !std::isfinite(zoom))
        return canvasPoint;
    return centre + (canvasPoint - centre) * zoom;
}

QRectF widgetRect(const QRectF &canvasRect, const QSizeF &widgetSize, qreal zoom)
{
    if (zoom == 1 || !(zoom > 0) || !std::isfinite(zoom))
        return canvasRect;
    return QRectF(widgetPoint(canvasRect.topLeft(), widgetSize, zoom), canvasRect.size() * zoom);
}

} // namespace CanvasGeometry
