#include "inspector/PlainColorSwatchButton.h"

#include "canvas/ChromeLook.h"
#include "canvas/SoftDepth.h"
#include "render/PaintBands.h"

#include <QPainter>

namespace {

constexpr qreal wellSize = 34;
constexpr qreal dotSize = 24;
constexpr qreal ringGap = 4;
constexpr qreal ringWidth = 2;

} // namespace

PlainColorSwatchButton::PlainColorSwatchButton(const QString &name, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_color(color)
{
    setFixedSize(sizeHint());
    setToolTip(name.toHtmlEscaped());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    // The focus ring is round, as the well.
    setProperty("focusRingRadius", wellSize / 2);
}

void PlainColorSwatchButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void PlainColorSwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QRectF well(centre.x() - wellSize / 2, centre.y() - wellSize / 2, wellSize, wellSize);
    const QRectF dot(centre.x() - dotSize / 2, centre.y() - dotSize / 2, dotSize, dotSize);
    // The round fills in bands: each is then filled at once instead of in
    // parts on Qt's thread pool; the same pixels. The shadows are prepared
    // pictures and the rims cut their own pieces, so they are drawn once,
    // in their place between the fills.
    PaintBands::paint(painter, rect(), [&] {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ChromeLook::white(0.045));
        painter.drawEllipse(well);
    });
    SoftDepth::paintShadows(painter, dot, dotSize / 2);
    PaintBands::paint(painter, rect(), [&] {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(dot);
        if (m_selected) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ChromeLook::white(0.92), ringWidth));
            const qreal r = dotSize / 2 + ringGap;
            painter.drawEllipse(centre, r - ringWidth / 2, r - ringWidth / 2);
        }
    });
    SoftDepth::paintRims(painter, dot, dotSize / 2);
}

bool PlainColorSwatchButton::hitButton(const QPoint &position) const
{
    const QPointF d = QPointF(position) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= (wellSize / 2) * (wellSize / 2);
}
