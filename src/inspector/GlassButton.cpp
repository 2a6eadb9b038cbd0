#include "inspector/GlassButton.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal symbolGap = 6;

} // namespace

GlassButton::GlassButton(const Look &look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    if (look.fixedSize.isEmpty()) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedSize(look.fixedSize);
    }
    glassPanel(this, look.radius, true);
}

void GlassButton::setSymbol(const QString &name)
{
    if (name == m_symbol)
        return;
    m_symbol = name;
    updateGeometry();
    update();
}

void GlassButton::setLabel(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    updateGeometry();
    update();
}

QFont GlassButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(m_look.pointSize);
    f.setWeight(m_look.weight);
    return f;
}

QSize GlassButton::sizeHint() const
{
    if (!m_look.fixedSize.isEmpty())
        return m_look.fixedSize;
    const QFontMetricsF metrics(labelFont());
    qreal width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    qreal height = text().isEmpty() ? 0 : metrics.height();
    if (!m_symbol.isEmpty()) {
        width += m_look.symbolSize + (text().isEmpty() ? 0 : symbolGap);
        height = std::max<qreal>(height, m_look.symbolSize);
    }
    return QSize(int(std::ceil(width)) + 16, int(std::ceil(height)) + 2 * m_look.verticalPadding);
}

QSize GlassButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return m_look.fixedSize.isEmpty() ? QSize(0, hint.height()) : hint;
}

void GlassButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ChromeLook::white(isDown() ? 1.0 : 0.92);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ChromeLook::white(0.06));
        painter.drawRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    }
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal symbolWidth = m_symbol.isEmpty() ? 0 : m_look.symbolSize + (text().isEmpty() ? 0 : symbolGap);
    qreal x = (width() - textWidth - symbolWidth) / 2;
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = SymbolIcon::pixmap(m_symbol, m_look.symbolSize, color, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - m_look.symbolSize) / 2.0), icon);
        x += symbolWidth;
    }
    if (!text().isEmpty()) {
        painter.setFont(font);
        painter.setPen(color);
        const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(QPointF(x, baseline), text());
    }
}
