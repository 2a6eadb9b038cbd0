#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The look of the editor's local test buttons: the label (in the widget's
// own font) with 10 points of padding left and right and none above or
// below, on a rounded rectangle of radius 14 always filled white 0.08 (0.14
// pressed) with a white 0.08 outline added on; label white 0.84 (0.98
// pressed).
struct LocalTestButtonStyle
{
    QSizeF frameSize(const QSizeF &labelSize) const;
    qreal cornerRadius() const;
    QPainterPath shape(const QRectF &frame) const;
    QColor labelColor(bool pressed) const;
    // `pressed` between 0 (up) and 1 (down).
    void paintBackground(QPainter &painter, const QRectF &frame, qreal pressed) const;
};
