/*
 * Gives a fixed look to local test buttons: the label's size plus side padding, a rounded shape,
 * and a fill whose strength follows the press.
 */
#include "canvas/LocalTestButtonStyle.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelShape.h"

#include <QPainter>

#include <algorithm>

QSizeF LocalTestButtonStyle::frameSize(const QSizeF &labelSize) const
{
    return QSizeF(labelSize.width() + 2 * ChromeLook::localTestButtonPadding, labelSize.height());
}

qreal LocalTestButtonStyle::cornerRadius() const
{
    return ChromeLook::localTestButtonRadius;
}

QPainterPath LocalTestButtonStyle::shape(const QRectF &frame) const
{
    return PanelShape::path(frame, cornerRadius());
}

QColor LocalTestButtonStyle::labelColor(bool pressed) const
{
    return ChromeLook::white(pressed ? 0.98 : 0.84);
}

void LocalTestButtonStyle::paintBackground(QPainter &painter, const QRectF &frame, qreal pressed) const
{
    // A press outside 0 ... 1 is held to its ends, so the fill stays between its rest and pressed
    // whites.
    const qreal t = std::clamp(pressed, 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The fill's alpha runs from 0.08 up to 0.14 with the press; a half press of 0.5 gives 0.08 +
    // 0.06 × 0.5 = 0.11.
    painter.fillPath(shape(frame), ChromeLook::white(0.08 + (0.14 - 0.08) * t));
    // Plus adds the outline's light onto the fill below it rather than painting over it.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ChromeLook::white(0.08), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The outline is inset one point with a radius one less, held at zero, so it follows the
    // fill's curve inside its edge.
    painter.drawPath(PanelShape::path(frame.adjusted(1, 1, -1, -1), std::max(cornerRadius() - 1, 0.0)));
    painter.restore();
}
