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

} // namespace

PresetMenuButton::PresetMenuButton(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    glassPanel(this, 12, true);
}

void PresetMenuButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    // Only the painted title shows it; the action text would read '&' as a mnemonic.
    setAccessibleName(title);
    refreshToolTip();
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
    const qreal lineHeight = std::max<qreal>(metrics.height(), chevronSize);
    return QSize(int(std::ceil(2 * horizontalPadding + metrics.horizontalAdvance(m_title) + spacing + chevronSize)),
                 int(std::ceil(2 * verticalPadding + lineHeight)));
}

QString PresetMenuButton::shownTitle() const
{
    const qreal room = width() - 2 * horizontalPadding - spacing - chevronSize;
    return ElidedLabel::elide(titleFont(), m_title, room);
}

void PresetMenuButton::refreshToolTip()
{
    ElidedLabel::followElision(this, shownTitle() != m_title, m_title);
}

void PresetMenuButton::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    refreshToolTip();
}

QSize PresetMenuButton::minimumSizeHint() const
{
    // The title's first letters stay in view beside the chevron.
    return QSize(2 * horizontalPadding + ElidedLabel::leastWidth(titleFont(), m_title) + spacing + chevronSize,
                 sizeHint().height());
}

void PresetMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF content = QRectF(rect()).adjusted(horizontalPadding, verticalPadding, -horizontalPadding,
                                                   -verticalPadding);
    const QPixmap chevron = SymbolIcon::pixmap(QStringLiteral("chevron.down"), chevronSize, ChromeLook::white(0.48),
                                               devicePixelRatioF());
    const QRectF chevronRect(content.right() - chevronSize, content.center().y() - chevronSize / 2.0, chevronSize,
                             chevronSize);
    painter.drawPixmap(chevronRect.topLeft(), chevron);

    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRectF textRect(content.left(), content.top(), chevronRect.left() - spacing - content.left(),
                          content.height());
    // drawText with a string is always plain: markup in a name stays visible.
    const QString shown = shownTitle();
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
