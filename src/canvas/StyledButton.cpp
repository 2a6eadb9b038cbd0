/*
 * Draws a button in either of two style variants and animates a shrink while it is held down. The
 * press and release signals restart m_press towards 1 or 0, and each animation step stores
 * m_pressAmount and repaints. The frame is centred in the widget. Its size is fixed for the icon
 * style and derived from labelSize() for the local-test style. paintEvent scales about the frame
 * centre, lets the style paint its background, then lays out the symbol and the text left to
 * right. Hit testing uses the style's shape of the unscaled frame.
 */
#include "canvas/StyledButton.h"

#include "canvas/ChromeLook.h"
#include "canvas/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

StyledButton::StyledButton(const Style &style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    // Makes Qt repaint the button when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover, true);
    m_press.setDuration(ChromeLook::pressAnimationMs);
    m_press.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressAmount = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    // Sets the focus-ring radius from the starting style; setButtonStyle refreshes it.
    showCornerRadius();
}

void StyledButton::showCornerRadius()
{
    // For the focus ring drawn round it.
    setProperty("focusRingRadius", std::visit([](const auto &style) { return style.cornerRadius(); }, m_style));
}

void StyledButton::setButtonStyle(const Style &style)
{
    m_style = style;
    showCornerRadius();
    // The frame size can depend on the style, so the layout must ask for sizeHint() again.
    updateGeometry();
    update();
}

void StyledButton::setSelected(bool selected)
{
    // Only the icon style has a selected state; with the local-test style the call does nothing.
    // An unchanged value returns early without a repaint.
    if (auto *icon = std::get_if<IconButtonStyle>(&m_style)) {
        if (icon->isSelected == selected)
            return;
        icon->isSelected = selected;
        update();
    }
}

void StyledButton::setSymbol(const QString &name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

// Starts from the current amount rather than from 0 or 1, so a release halfway through reverses
// from there. For example, releasing at 0.4 animates from 0.4 to 0 over the full duration.
void StyledButton::animatePress(bool down)
{
    m_press.stop();
    m_press.setStartValue(m_pressAmount);
    m_press.setEndValue(down ? 1.0 : 0.0);
    m_press.start();
}

QFont StyledButton::labelFont() const
{
    QFont f = font();
    // The icon style uses its own fixed pixel size at demibold; the local-test style keeps the
    // widget's font.
    if (std::holds_alternative<IconButtonStyle>(m_style)) {
        f.setPixelSize(ChromeLook::iconButtonLabelSize);
        f.setWeight(QFont::DemiBold);
    }
    return f;
}

QSizeF StyledButton::labelSize() const
{
    const QFontMetricsF metrics(labelFont());
    QSizeF size(0, 0);
    if (!text().isEmpty())
        size = QSizeF(metrics.horizontalAdvance(text()), metrics.height());
    if (!m_symbol.isEmpty()) {
        const qreal s = ChromeLook::iconButtonSymbolSize;
        // With both a text and a symbol, a 6-pixel gap separates them. For example, a 40×14 text
        // with a 16 symbol gives 62×16. With neither, the size stays 0×0.
        size = QSizeF(size.width() + s + (text().isEmpty() ? 0 : 6), std::max(size.height(), s));
    }
    return size;
}

QRectF StyledButton::frameRect() const
{
    const QSizeF size = std::holds_alternative<IconButtonStyle>(m_style)
        ? std::get<IconButtonStyle>(m_style).frameSize()
        : std::get<LocalTestButtonStyle>(m_style).frameSize(labelSize());
    const QRectF area(rect());
    // For example, a 100×40 widget and a 62×28 frame give a frame at (19, 6).
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

QSize StyledButton::sizeHint() const
{
    const QRectF frame = frameRect();
    // Rounds up, so a fractional frame such as 61.3 wide still fits in 62.
    return QSize(int(std::ceil(frame.width())), int(std::ceil(frame.height())));
}

QPainterPath StyledButton::shape(const QRectF &frame) const
{
    return std::visit([&](const auto &style) { return style.shape(frame); }, m_style);
}

bool StyledButton::hitButton(const QPoint &position) const
{
    // Pixel centres, so a click in a cut corner misses.
    return shape(frameRect()).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void StyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF frame = frameRect();
    // At amount 0 the scale is 1; at amount 1 it is pressedScale; at 0.5 it is halfway between.
    const qreal scale = 1 - (1 - ChromeLook::pressedScale) * m_pressAmount;
    // Moving the origin to the frame centre and back makes the scale shrink the button towards its
    // centre instead of towards the top-left corner.
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());

    const bool down = isDown();
    // The label colour depends on isDown(), not on the animated amount, so it switches at once.
    const QColor color = std::visit([&](const auto &style) { return style.labelColor(down); }, m_style);
    std::visit([&](const auto &style) { style.paintBackground(painter, frame, m_pressAmount); }, m_style);

    const QSizeF label = labelSize();
    // The label block is centred horizontally, and x advances through the symbol and then the
    // text.
    qreal x = frame.center().x() - label.width() / 2;
    if (!m_symbol.isEmpty()) {
        const int s = ChromeLook::iconButtonSymbolSize;
        const QPixmap icon = SymbolIcon::pixmap(m_symbol, s, color, devicePixelRatioF());
        if (!icon.isNull())
            painter.drawPixmap(QRectF(x, frame.center().y() - s / 2.0, s, s), icon, QRectF(icon.rect()));
        // Advances by the symbol and the same 6-pixel gap that labelSize() counts, even when the
        // pixmap is null, so the text lands where the size was computed.
        x += s + 6;
    }
    if (!text().isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(color);
        // The text gets the space from x to the frame's right edge, centred vertically on one
        // line.
        painter.drawText(QRectF(x, frame.top(), frame.right() - x, frame.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
}
