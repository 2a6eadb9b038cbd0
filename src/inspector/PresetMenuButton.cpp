/*
 * Paints the preset menu button itself: the title is elided into the room left of a chevron,
 * inside padding that tightens when the title's least width would not fit. One padding choice
 * drives the shown title, the tooltip and the painting. The preferred size uses the usual padding
 * and the minimum size uses the tight one.
 */
#include "inspector/PresetMenuButton.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedLabel.h"
#include "canvas/PanelDecoration.h"
#include "canvas/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int chevronSize = 12;
constexpr int spacing = 8;
// In a column too narrow for the title's first letter between the usual
// padding, the padding and the room before the chevron shrink to these.
constexpr int tightPadding = 4;
constexpr int tightSpacing = 4;

} // namespace

PresetMenuButton::PresetMenuButton(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    // It grows sideways to take the row's spare width but keeps a fixed height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    glassPanel(this, 12, true);
}

void PresetMenuButton::setTitle(const QString &title)
{
    // An unchanged title skips the tooltip, geometry and repaint work.
    if (title == m_title)
        return;
    m_title = title;
    // Only the painted title shows it; the action text would read '&' as a mnemonic.
    setAccessibleName(title);
    refreshToolTip();
    // The preferred width depends on the title, so the layout must ask for it again.
    updateGeometry();
    update();
}

QFont PresetMenuButton::titleFont() const
{
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize PresetMenuButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // Example: a title 100 wide asks for 2·12 + 100 + 8 + 12 = 144 wide, and the height is 16 plus
    // the taller of the font's line and 12.
    const qreal lineHeight = std::max<qreal>(metrics.height(), chevronSize);
    return QSize(int(std::ceil(2 * horizontalPadding + metrics.horizontalAdvance(m_title) + spacing + chevronSize)),
                 int(std::ceil(2 * verticalPadding + lineHeight)));
}

std::pair<int, int> PresetMenuButton::paddingAndSpacing() const
{
    const int least = ElidedLabel::leastWidth(titleFont(), m_title);
    // The usual gaps stay while the title's least width fits between them; below that, both the
    // padding and the spacing drop to 4.
    if (width() >= 2 * horizontalPadding + least + spacing + chevronSize)
        return {horizontalPadding, spacing};
    return {tightPadding, tightSpacing};
}

QString PresetMenuButton::shownTitle() const
{
    const auto [padding, gap] = paddingAndSpacing();
    // Elides to the width between the chosen paddings, minus the gap and the chevron.
    return ElidedLabel::elide(titleFont(), m_title, width() - 2 * padding - gap - chevronSize);
}

void PresetMenuButton::refreshToolTip()
{
    ElidedLabel::followElision(this, shownTitle() != m_title, m_title);
}

void PresetMenuButton::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    // Elision depends on the width, so each resize rechecks whether the full title needs a
    // tooltip.
    refreshToolTip();
}

QSize PresetMenuButton::minimumSizeHint() const
{
    // The title's first letter stays in view beside the chevron, with the
    // padding tightened.
    return QSize(std::min(2 * tightPadding + ElidedLabel::leastWidth(titleFont(), m_title) + tightSpacing + chevronSize,
                          sizeHint().width()),
                 sizeHint().height());
}

void PresetMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto [padding, gap] = paddingAndSpacing();
    const QRectF content = QRectF(rect()).adjusted(padding, verticalPadding, -padding, -verticalPadding);
    const QPixmap chevron = SymbolIcon::pixmap(QStringLiteral("chevron.down"), chevronSize, ChromeLook::white(0.48),
                                               devicePixelRatioF());
    const QRectF chevronRect(content.right() - chevronSize, content.center().y() - chevronSize / 2.0, chevronSize,
                             chevronSize);
    painter.drawPixmap(chevronRect.topLeft(), chevron);

    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    // The text gets what is left of the chevron and its gap, the same width that shownTitle elides
    // to.
    const QRectF textRect(content.left(), content.top(), chevronRect.left() - gap - content.left(),
                          content.height());
    // drawText with a string is always plain: markup in a name stays visible.
    const QString shown = shownTitle();
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
