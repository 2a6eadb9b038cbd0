#include "canvas/CanvasChromePainter.h"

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
    const QPainterPath outline = AnnotationPainter::roundedRect(rect, 10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    ShadowPainter::drawWithShadow(painter, kShadow, rect.adjusted(-2, -2, 2, 2), [&](QPainter &q) {
        q.setBrush(Qt::NoBrush);
        q.setPen(Pens::dashed(QColor::fromRgbF(1, 1, 1, 0.88f), 2, 7, 5, Qt::FlatCap, Qt::MiterJoin));
        q.drawPath(outline);
    });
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
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Pens::dashed(QColor(Qt::white), 2, 7, 5, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(shape);
    painter.restore();
}

} // namespace CanvasChromePainter
