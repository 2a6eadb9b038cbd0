#include "canvas/ElidedComboBox.h"

#include "canvas/ElidedLabel.h"

#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {

// The style draws the label a point in from either side of the edit field.
constexpr int labelInset = 1;
// The room the style leaves between an item's icon and its text.
constexpr int iconSpacing = 4;

} // namespace

ElidedComboBox::ElidedComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentTextChanged, this, &ElidedComboBox::refreshToolTip);
}

int ElidedComboBox::textRoom(int width) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect.setWidth(width);
    int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + iconSpacing;
    return std::max(0, room - 2 * labelInset);
}

int ElidedComboBox::textRoom() const
{
    return textRoom(width());
}

QString ElidedComboBox::shownText() const
{
    return ElidedLabel::elide(font(), currentText(), textRoom());
}

bool ElidedComboBox::isElided() const
{
    return shownText() != currentText();
}

QSize ElidedComboBox::minimumSizeHint() const
{
    const QSize full = sizeHint();
    if (isEditable())
        return QComboBox::minimumSizeHint();
    // The least of the widest of them, so the box keeps its least whichever
    // item is current.
    int least = 0;
    for (int i = 0; i < count(); ++i)
        least = std::max(least, ElidedLabel::leastWidth(font(), itemText(i)));
    // What the box adds around its text: the same at any width.
    const int around = full.width() - textRoom(full.width());
    return QSize(std::min(around + least, full.width()), full.height());
}

void ElidedComboBox::paintEvent(QPaintEvent *event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // As the stock box draws itself, with the text cut short.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = ElidedLabel::elide(font(), placeholderText(), textRoom());
    } else {
        option.currentText = shownText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool ElidedComboBox::event(QEvent *event)
{
    const bool handled = QComboBox::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refreshToolTip();
    return handled;
}

void ElidedComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    refreshToolTip();
}

void ElidedComboBox::refreshToolTip()
{
    ElidedLabel::followElision(this, isElided(), currentText());
}
