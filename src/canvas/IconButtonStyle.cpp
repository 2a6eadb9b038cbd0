#include "canvas/IconButtonStyle.h"

#include "canvas/PanelShape.h"
#include "render/PaintBands.h"

#include <QPainter>

#include <algorithm>

QSizeF IconButtonStyle::frameSize() const
{
    return QSizeF(std::max(width, ChromeLook::iconButtonMinimumWidth),
                  std::max(height, ChromeLook::iconButtonMinimumHeight));
}

qreal IconButtonStyle::cornerRadius() const
{
    // The radius follows the height asked for, not the frame's (a height
    // under 36 has a 36-point frame and half its own height as radius).
    return std::max(0.0, std::min(height / 2, ChromeLook::iconButtonMaximumRadius));
}

QPainterPath IconButtonStyle::shape(const QRectF &frame) const
{
    return PanelShape::path(frame, cornerRadius());
}

QColor IconButtonStyle::labelColor(bool pressed) const
{
    if (isSelected)
        return ChromeLook::white(1);
    return ChromeLook::white(pressed ? 0.94 : 0.82);
}

void IconButtonStyle::paintBackground(QPainter &painter, const QRectF &frame, qreal pressed) const
{
    // Selected: the full look; only pressed: faded in with the press.
    const qreal presence = isSelected ? 1 : std::clamp(pressed, 0.0, 1.0);
    if (presence <= 0)
        return;
    const qreal fill = isSelected ? 0.16 : 0.08;
    const qreal outline = isSelected ? 0.12 : 0.065;
    const QPainterPath body = shape(frame);
    const QPen rim(ChromeLook::white(outline), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(painter.opacity() * presence);
    // The fills in bands: each is then filled at once instead of in parts on
    // Qt's thread pool. The rim cuts its own pieces.
    PaintBands::paint(painter, frame.toAlignedRect(), [&] {
        painter.fillPath(body, ChromeLook::thinMaterial());
        painter.fillPath(body, ChromeLook::white(fill));
    });
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(rim);
    PanelShape::strokeOutline(painter, frame.adjusted(1, 1, -1, -1), std::max(cornerRadius() - 1, 0.0));
    painter.restore();
}
