/*
 * Draws a push button whose label, an optional symbol followed by its text, is centred as one
 * block on the glass panel it is built with. sizeHint and paintEvent measure that block the same
 * way, with a symbol adding its size plus a gap, so the hint fits what is painted. setSymbol and
 * setLabel change the measured content and ask for a new layout and a repaint.
 */
#include "settings/SettingsButton.h"

#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"
#include "settings/SettingsLook.h"

#include <QPainter>

namespace {

constexpr int horizontalPadding = 15;
constexpr int symbolSize = 14;
constexpr int labelSpacing = 6;

} // namespace

SettingsButton::SettingsButton(const QString &text, const QString &symbol, int verticalPadding, QWidget *parent)
    : QPushButton(text, parent), m_verticalPadding(verticalPadding)
{
    setFont(SettingsLook::font(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab (and pressed with Space, ringed while it has the
    // keyboard); a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setProperty("drawsFocusRing", true);
    // Neither default nor auto-default, so Return in an enclosing dialog never presses it.
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setDefault(false);
    setSymbol(symbol);
    glassPanel(this, SettingsLook::buttonRadius, true);
}

void SettingsButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    setProperty("symbolName", symbol);
    // Whether there is a symbol changes sizeHint, so the layout has to ask again.
    updateGeometry();
    update();
}

void SettingsButton::setLabel(const QString &text, const QString &symbol)
{
    setText(text);
    setSymbol(symbol);
}

QSize SettingsButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbolWidth = m_symbol.isEmpty() ? 0 : symbolSize + labelSpacing;
    // For example, a symbol and a text 60 wide give 30 + 20 + 60 = 110; with padding 9 and a
    // 16-high font the height is 18 + 16 = 34.
    const int width = horizontalPadding * 2 + symbolWidth + metrics.horizontalAdvance(text());
    const int height = m_verticalPadding * 2 + qMax(metrics.height(), symbolSize);
    return {width, height};
}

QColor SettingsButton::labelColor() const
{
    if (!isEnabled())
        return SettingsLook::white(0.38);
    return SettingsLook::white(isDown() ? 1.0 : 0.9);
}

void SettingsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.fillRect(rect(), SettingsLook::white(0.06));
    const QFontMetrics metrics(font());
    const int symbolWidth = m_symbol.isEmpty() ? 0 : symbolSize + labelSpacing;
    const int labelWidth = symbolWidth + metrics.horizontalAdvance(text());
    const int x = (width() - labelWidth) / 2;
    const QColor color = labelColor();
    if (!m_symbol.isEmpty()) {
        const QPixmap symbolPixmap = SymbolIcon::pixmap(m_symbol, symbolSize, color, devicePixelRatioF());
        painter.drawPixmap(QPoint(x, (height() - symbolSize) / 2), symbolPixmap);
    }
    painter.setPen(color);
    painter.setFont(font());
    // The text rectangle starts after the symbol and its gap, and left alignment keeps the text
    // right there, so the rectangle's extra width changes nothing.
    painter.drawText(QRect(x + symbolWidth, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus())
        SettingsLook::paintFocusRing(painter, rect(), SettingsLook::buttonRadius);
}
