/*
 * Paints its own label from the Look. sizeHint comes from the font metrics and the symbol.
 * textRoom is the width left after padding and symbol, and shownLabel uses it to choose the whole
 * text, the elided text or nothing. paintEvent centres what shownLabel returns. setSymbol,
 * setLabel and resizeEvent each call refreshToolTip, so the tooltip tracks whether the label is
 * cut.
 */
#include "inspector/GlassButton.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedLabel.h"
#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The space between symbol and text, counted only when both are drawn.
constexpr qreal symbolGap = 6;
// The room the label keeps from either side.
constexpr int padding = 8;

} // namespace

GlassButton::GlassButton(const Look &look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("focusRingRadius", look.radius);
    // An empty fixedSize stretches the width, and the height stays at the size hint.
    if (look.fixedSize.isEmpty()) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedSize(look.fixedSize);
    }
    glassPanel(this, look.radius, true);
}

void GlassButton::setSymbol(const QString &name)
{
    // The early return skips the tooltip refresh, relayout and repaint when nothing changed.
    if (name == m_symbol)
        return;
    m_symbol = name;
    refreshToolTip();
    updateGeometry();
    update();
}

void GlassButton::setLabel(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    refreshToolTip();
    updateGeometry();
    update();
}

qreal GlassButton::textRoom() const
{
    const qreal symbolWidth = m_symbol.isEmpty() ? 0 : m_look.symbolSize + symbolGap;
    // Example: a 100 wide button with a 15 symbol leaves 100 − 16 − 21 = 63 for the text; a button
    // too narrow gives 0, not a negative room.
    return std::max<qreal>(0, width() - 2 * padding - symbolWidth);
}

bool GlassButton::isLabelCut() const
{
    return shownLabel() != text();
}

bool GlassButton::showsSymbolAlone() const
{
    // The symbol shows alone only when there is both a symbol and a text, and the room is below
    // the text's least width; without a symbol the text is elided instead.
    return !m_symbol.isEmpty() && !text().isEmpty() && textRoom() < ElidedLabel::leastWidth(labelFont(), text());
}

QString GlassButton::shownLabel() const
{
    if (text().isEmpty() || showsSymbolAlone())
        return QString();
    return ElidedLabel::elide(labelFont(), text(), textRoom());
}

void GlassButton::refreshToolTip()
{
    // A cut label shows whole in the tooltip; a tooltip of the button's own
    // stays.
    const bool cut = isLabelCut();
    // A tooltip set from outside is non-empty while m_toolTipIsLabel is false, so it is left in
    // place.
    if (cut && (toolTip().isEmpty() || m_toolTipIsLabel)) {
        setToolTip(text());
        m_toolTipIsLabel = true;
    } else if (!cut && m_toolTipIsLabel) {
        setToolTip(QString());
        m_toolTipIsLabel = false;
    }
}

void GlassButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // A new width changes what is cut, so the tooltip is checked again.
    refreshToolTip();
}

QFont GlassButton::labelFont() const
{
    QFont f = font();
    // The look's pointSize is applied as a pixel size.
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
        // The gap counts only when a text follows the symbol.
        width += m_look.symbolSize + (text().isEmpty() ? 0 : symbolGap);
        height = std::max<qreal>(height, m_look.symbolSize);
    }
    // Example: a text 40.3 wide with a 15 symbol gives 40.3 + 15 + 6 = 61.3, rounded up to 62,
    // plus 16 of padding, so the width is 78.
    return QSize(int(std::ceil(width)) + 2 * padding, int(std::ceil(height)) + 2 * m_look.verticalPadding);
}

QSize GlassButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    if (!m_look.fixedSize.isEmpty())
        return hint;
    // The label's first letter stays in view, or the symbol alone, with the
    // label as its tooltip.
    const int least = m_symbol.isEmpty() ? ElidedLabel::leastWidth(labelFont(), text()) : int(std::ceil(m_look.symbolSize));
    // The minimum never exceeds the hint, so an empty label with no symbol keeps only its padding.
    return QSize(std::min(least + 2 * padding, hint.width()), hint.height());
}

void GlassButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed, the label is drawn fully opaque over a faint fill.
    const QColor color = ChromeLook::white(isDown() ? 1.0 : 0.92);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ChromeLook::white(0.06));
        painter.drawRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    }
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    // A label longer than the button is cut short with an ellipsis, or
    // leaves the symbol alone.
    const QString shown = shownLabel();
    const qreal symbolWidth = m_symbol.isEmpty() ? 0 : m_look.symbolSize + (shown.isEmpty() ? 0 : symbolGap);
    const qreal textWidth = shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown);
    // The content is centred, but starts no further left than the padding, or half the width in a
    // tiny button. Example: width 80 and content 70 centre at 5, so it starts at 8.
    qreal x = std::max<qreal>((width() - textWidth - symbolWidth) / 2, std::min<qreal>(padding, width() / 2.0));
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = SymbolIcon::pixmap(m_symbol, m_look.symbolSize, color, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - m_look.symbolSize) / 2.0), icon);
        x += symbolWidth;
    }
    if (!shown.isEmpty()) {
        painter.setFont(font);
        painter.setPen(color);
        // The line box is centred vertically and the text is drawn on its baseline.
        const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(QPointF(x, baseline), shown);
    }
}
