#include "canvas/CanvasChromePainter.h"

#include "canvas/DashedOutline.h"
#include "model/ColorHex.h"
#include "render/AnnotationPainter.h"
#include "render/Pens.h"
#include "render/ShadowPainter.h"

#include <QPainter>

namespace CanvasChromePainter {

namespace {

const ShadowSpec kShadow{QColor::fromRgbF(0, 0, 0, 0.34f), 8, QPointF(0, 4)};

} // namespace

void drawSelectionOutline(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The dashes stay within 6 points of the rectangle's edge (a 10-point
    // corner bulges 3 inward, the line reaches 1 past it, antialiasing 1
    // more): the shadow is worked out around the inside only, so a large
    // outline costs what its length does, as do its dashes.
    ShadowPainter::drawWithShadow(
        painter, kShadow, rect.adjusted(-2, -2, 2, 2),
        [&](QPainter &q) { DashedOutline::draw(q, rect, 10, QColor::fromRgbF(1, 1, 1, 0.88f), 2, 7, 5); }, QRectF(), rect.adjusted(6, 6, -6, -6));
    painter.restore();
}

void drawHandle(QPainter &painter, const QPointF &centre)
{
    const QRectF dot(centre.x() - 6, centre.y() - 6, 12, 12);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    ShadowPainter::drawWithShadow(painter, kShadow, dot.adjusted(-1, -1, 1, 1), [&](QPainter &q) {
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(Qt::white));
        q.drawEllipse(dot);
        q.setBrush(Qt::NoBrush);
        q.setPen(Pens::stroke(QColor::fromRgbF(0, 0, 0, 0.36f), 1));
        q.drawEllipse(dot);
    });
    painter.restore();
}

void drawCropDraft(QPainter &painter, const QRectF &rect)
{
    const QPainterPath shape = AnnotationPainter::roundedRect(rect, 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = StandardColor::yellow();
    fill.setAlphaF(0.08f);
    painter.fillPath(shape, fill);
    DashedOutline::draw(painter, rect, 2, QColor(Qt::white), 2, 7, 5);
    painter.restore();
}

} // namespace CanvasChromePainter
