/*
 * Draws a check box whose text is elided to fit the room the style gives the contents area. The
 * tooltip is updated after every resize, and the minimum width keeps only the least form of the
 * text.
 */
#include "canvas/ElidedCheckBox.h"

#include "canvas/ElidedLabel.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ElidedCheckBox::ElidedCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

int ElidedCheckBox::textRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The room is the width of the style's contents sub-element at the box's current size, so it
    // shrinks as the widget does.
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
}

QString ElidedCheckBox::shownText() const
{
    return ElidedLabel::elide(font(), text(), textRoom());
}

bool ElidedCheckBox::isElided() const
{
    return shownText() != text();
}

QSize ElidedCheckBox::minimumSizeHint() const
{
    const QSize full = sizeHint();
    // The full hint less the whole text's advance leaves the indicator and spacing, and the least
    // text's width is added to that. For example, a hint of 120, a text advance of 90 and a least
    // width of 14 give 44; min keeps the result no wider than the full hint.
    const int least = full.width() - fontMetrics().horizontalAdvance(text()) + ElidedLabel::leastWidth(font(), text());
    return QSize(std::min(least, full.width()), full.height());
}

void ElidedCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    // The program's focus ring goes round the whole box and text
    // (KeyboardFocusFrame); the style's own, round the text alone, would be
    // a second one.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

void ElidedCheckBox::resizeEvent(QResizeEvent *event)
{
    QCheckBox::resizeEvent(event);
    // The base class applies the resize first, so isElided() measures the new room.
    ElidedLabel::followElision(this, isElided(), text());
}
