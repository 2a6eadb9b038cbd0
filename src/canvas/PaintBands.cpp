#include "canvas/PaintBands.h"

#include <QPainter>

#include <algorithm>

namespace PaintBands {

void paint(QPainter &painter, const QRect &area, const std::function<void()> &paint, int rows)
{
    if (area.isEmpty())
        return;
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
