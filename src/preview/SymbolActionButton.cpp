/*
 * Paints a symbol image centred in a fixed square frame and accepts clicks only inside the circle
 * inscribed in that frame. The constructor connects clicked to the stored action, and a null
 * action is ignored.
 */
#include "preview/SymbolActionButton.h"

#include "canvas/SymbolIcon.h"

#include <QPainter>

SymbolActionButton::SymbolActionButton(const QString &symbol, const QString &help, std::function<void()> action,
                                       const Look &look, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look)
{
    setToolTip(help);
    // The size is fixed to the Look's frame, so layouts cannot stretch the button.
    setFixedSize(look.frame, look.frame);
    setCursor(Qt::ArrowCursor);
    // NoFocus keeps a click from taking keyboard focus away from other widgets.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void SymbolActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The symbol's em box is a little larger than its cap height, as text.
    const int side = int(std::lround(m_look.symbolSize * 1.25));
    const QImage icon = SymbolIcon::image(m_symbol, side, m_look.color, devicePixelRatioF());
    // Centred in the frame; a 15-point image in a 24-point frame sits 4.5 points in from each
    // edge.
    const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, icon);
}

bool SymbolActionButton::hitButton(const QPoint &pos) const
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal radius = std::min(width(), height()) / 2.0;
    // The 0.5 offset tests the centre of the pixel. In a 24-point frame, pixel (0, 0) gives 11.5²
    // + 11.5² = 264.5 > 144 and misses, while (12, 0) gives 132.5 and hits.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - centre;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}
