#include "render/ShadowPainter.h"

#include "render/PixelFilters.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace ShadowPainter {

void drawWithShadow(QPainter &painter, const ShadowSpec &shadow, const QRectF &bounds,
                    const std::function<void(QPainter &)> &paint, const QRectF &covered)
{
    const QTransform world = painter.worldTransform();
    QPaintDevice *device = painter.device();
    const qreal scale = std::sqrt(std::abs(world.determinant()));
    const bool castsShadow = shadow.color.alpha() > 0 && std::isfinite(shadow.blurRadius)
        && std::isfinite(shadow.offset.x()) && std::isfinite(shadow.offset.y()) && device
        && scale > 0 && std::isfinite(scale);
    if (!castsShadow) {
        paint(painter);
        return;
    }

    const qreal sigma = std::clamp(shadow.blurRadius, 0.0, 1e6) / 2.0 * scale;
    const QRect deviceBounds(0, 0, device->width(), device->height());
    const QRectF content = world.mapRect(bounds);
    const QPointF deviceOffset = world.map(shadow.offset) - world.map(QPointF(0, 0));
    // Only the part of the shadow that can land on the device is computed.
    const int reach = int(std::ceil(3.0 * sigma)) + 2;
    const QRectF shadowArea = content.translated(deviceOffset).adjusted(-reach, -reach, reach, reach);
    const QRect target = shadowArea.toAlignedRect().intersected(deviceBounds);
    if (!target.isEmpty()) {
        // Reduce the mask for wide blurs: a soft shadow loses nothing by it.
        const int factor = std::clamp(int(sigma / 3.0), 1, 64);
        // The mask covers target (device pixels), shifted back by the offset,
        // in pixels of 1/factor.
        const QSize maskSize((target.width() + factor - 1) / factor + 1,
                             (target.height() + factor - 1) / factor + 1);
        QImage mask(maskSize, QImage::Format_ARGB32_Premultiplied);
        if (!mask.isNull()) {
            mask.fill(Qt::transparent);
            {
                QPainter m(&mask);
                m.setRenderHints(painter.renderHints());
                QTransform t;
                t.scale(1.0 / factor, 1.0 / factor);
                t.translate(-target.left() + deviceOffset.x(), -target.top() + deviceOffset.y());
                m.setTransform(world * t);
                paint(m);
                // Tint: keep the drawing's alpha, take the shadow's colour.
                m.resetTransform();
                m.setCompositionMode(QPainter::CompositionMode_SourceIn);
                m.fillRect(mask.rect(), shadow.color);
            }
            const QImage blurred = PixelFilters::gaussianBlur(mask, sigma / factor);
            if (!blurred.isNull()) {
                painter.save();
                painter.resetTransform();
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                QRegion visible(target);
                if (!covered.isEmpty()) {
                    // Whole pixels inside the covered area only.
                    const QRectF c = world.mapRect(covered);
                    const QRect inner(QPoint(int(std::ceil(c.left())), int(std::ceil(c.top()))),
                                      QPoint(int(std::floor(c.right())) - 1, int(std::floor(c.bottom())) - 1));
                    if (inner.isValid())
                        visible = visible.subtracted(QRegion(inner));
                }
                painter.setClipRegion(visible, Qt::IntersectClip);
                painter.drawImage(QRectF(target.topLeft(), QSizeF(maskSize) * factor), blurred);
                painter.restore();
            }
        }
    }
    paint(painter);
}

} // namespace ShadowPainter
