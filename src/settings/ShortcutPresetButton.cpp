/*
 * Draws a preset pull-down button as a centred row of symbol, title and chevron over the style
 * sheet's own fill and ring. gap() picks the spacing from the title's width; titleRect() builds on
 * it, and symbolRect() and chevronRect() sit beside the title rect. paintEvent draws all three
 * parts from those rects rather than through the style's text and icon, so the rects returned to
 * callers are exactly where the parts appear.
 */
#include "settings/ShortcutPresetButton.h"

#include "canvas/ElidedLabel.h"
#include "canvas/SymbolIcon.h"
#include "settings/SettingsLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <cmath>

ShortcutPresetButton::ShortcutPresetButton(QWidget *parent) : QToolButton(parent)
{
    // InstantPopup opens the menu on the press itself, with no separate arrow area.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void ShortcutPresetButton::setTitle(const QString &title)
{
    // Skips only when the title is unchanged and the button already has text, so a first call
    // always sets text, name and repaint.
    if (title == m_title && !text().isEmpty())
        return;
    m_title = title;
    QString escaped = title;
    // Doubling "&" keeps QToolButton from reading a mnemonic; the accessible name keeps the plain
    // title.
    setText(escaped.replace(QLatin1Char('&'), QStringLiteral("&&")));
    setAccessibleName(title);
    update();
}

QFont ShortcutPresetButton::titleFont() const
{
    return font();
}

int ShortcutPresetButton::gap() const
{
    // Tries 7, 6, then 5 points on each side; 4 is the fallback even when the title still does not
    // fit. Example at width 154: 154 − 22 − 12 − 10 leaves 110, so a 100-point title fails at 7
    // (needs ≤ 96) and at 6 (≤ 98), and fits at 5 (≤ 100).
    const qreal needed = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    const qreal besideSymbols = width() - 2 * padding - symbolSize - chevronSize;
    for (int room = spacing; room > leastSpacing; --room) {
        if (needed <= besideSymbols - 2 * room)
            return room;
    }
    return leastSpacing;
}

qreal ShortcutPresetButton::titleWidth() const
{
    // What the padding leaves beside the two symbols.
    return std::max<qreal>(0, width() - 2 * padding - symbolSize - chevronSize - 2 * gap());
}

QString ShortcutPresetButton::shownTitle() const
{
    return ElidedLabel::elide(titleFont(), m_title, titleWidth());
}

QRectF ShortcutPresetButton::titleRect() const
{
    // The row of the three parts is centred; a cut title fills its room.
    const int room = gap();
    // Whole pixels via ceil, but never wider than the room, so a cut title fills exactly
    // titleWidth().
    const qreal shownWidth =
        std::min(titleWidth(), std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(shownTitle())));
    const qreal row = symbolSize + room + shownWidth + room + chevronSize;
    // Example: shown width 60 and gap 7 make a 96-point row; (154 − 96) / 2 = 29, so the title
    // starts at 29 + 12 + 7 = 48. The max with padding keeps a full row from starting left of the
    // padding.
    const qreal left = std::round(std::max<qreal>(padding, (width() - row) / 2)) + symbolSize + room;
    return QRectF(left, 0, shownWidth, height());
}

QRectF ShortcutPresetButton::symbolRect() const
{
    const QRectF title = titleRect();
    return QRectF(title.left() - gap() - symbolSize, (height() - symbolSize) / 2.0, symbolSize, symbolSize);
}

QRectF ShortcutPresetButton::chevronRect() const
{
    const QRectF title = titleRect();
    return QRectF(title.right() + gap(), (height() - chevronSize) / 2.0, chevronSize, chevronSize);
}

void ShortcutPresetButton::paintEvent(QPaintEvent *)
{
    // The style sheet's fill and ring, without the style's own text and icon.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clearing text and icon leaves only the frame and fill, so the style draws no second title.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor color = SettingsLook::white(isEnabled() ? 0.78 : 0.34);
    // Symbols are rendered at the screen's pixel ratio so they stay sharp on high-density
    // displays.
    const qreal ratio = devicePixelRatioF();
    painter.drawPixmap(symbolRect().topLeft(),
                       SymbolIcon::pixmap(QStringLiteral("camera.filters"), symbolSize, color, ratio));
    painter.setFont(titleFont());
    painter.setPen(color);
    // A plain string: a name with markup or "&" shows as it is.
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
    const QColor chevronColor = SettingsLook::white(0.44);
    painter.drawPixmap(chevronRect().topLeft(),
                       SymbolIcon::pixmap(QStringLiteral("chevron.down"), chevronSize, chevronColor, ratio));
}
