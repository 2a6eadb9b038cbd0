/*
 * Paints a SymbolButton at the fixed frame size set on construction. Each paint fetches the
 * symbol's pixmap in white, with an alpha that follows the enabled and pressed states.
 */
#include "editor/SymbolButton.h"

#include "canvas/SymbolIcon.h"

#include <QPainter>

SymbolButton::SymbolButton(const QString &symbol, int symbolSize, const QSize &frame, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_symbolSize(symbolSize)
    , m_frame(frame)
{
    setFixedSize(frame);
    setCursor(Qt::PointingHandCursor);
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Dimmed while it cannot be pressed.
    const QColor color = QColor::fromRgbF(1, 1, 1, !isEnabled() ? 0.28f : isDown() ? 1.0f : 0.86f);
    const QPixmap icon = SymbolIcon::pixmap(m_symbol, m_symbolSize, color, devicePixelRatioF());
    // The pixmap is rendered at the screen's pixel ratio, so its size in points is its pixel size
    // divided by that ratio. Centring uses that size in points.
    const QSizeF size = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), icon);
}
