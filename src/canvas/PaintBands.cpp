#include "canvas/PaintBands.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PaintBands {

bool movesByWholePixels(const QPainter &painter)
{
    const QTransform device = painter.deviceTransform();
    return device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx())
        && device.dy() == std::round(device.dy());
}

void paint(QPainter &painter, const QRect &area, const std::function<void()> &paint, int rows)
{
    if (area.isEmpty())
        return;
    // Band edges must fall on whole device pixels, or a clip's rounding could
    // leave a seam: under any other transform the drawing is made at once.
    if (!movesByWholePixels(painter)) {
        paint();
        return;
    }
    rows = std::max(rows, 1);
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

} // namespace PaintBands
