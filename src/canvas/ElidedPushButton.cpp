#include "canvas/ElidedPushButton.h"

#include "canvas/ElidedLabel.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

ElidedPushButton::ElidedPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

void ElidedPushButton::setLeastTexts(const QStringList &texts)
{
    m_leastTexts = texts;
    updateGeometry();
}

void ElidedPushButton::setText(const QString &text)
{
    QPushButton::setText(text);
    refreshToolTip();
}

void ElidedPushButton::setHelp(const QString &help)
{
    m_help = help;
    refreshToolTip();
}

int ElidedPushButton::textRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
}

QString ElidedPushButton::shownText() const
{
    return ElidedLabel::elide(font(), text(), textRoom());
}

bool ElidedPushButton::isElided() const
{
    return shownText() != text();
}

QSize ElidedPushButton::minimumSizeHint() const
{
    const QSize full = sizeHint();
    const int padding = full.width() - fontMetrics().horizontalAdvance(text());
    int least = ElidedLabel::leastWidth(font(), text());
    for (const QString &other : m_leastTexts)
        least = std::max(least, ElidedLabel::leastWidth(font(), other));
    return QSize(std::min(padding + least, full.width()), full.height());
}

bool ElidedPushButton::event(QEvent *event)
{
    const bool handled = QPushButton::event(event);
    // A new text or font may fit where the old one did not.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::Polish)
        refreshToolTip();
    return handled;
}

void ElidedPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidedPushButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    refreshToolTip();
}

void ElidedPushButton::refreshToolTip()
{
    const QString tip = isElided() ? text() : m_help;
    if (toolTip() != tip)
        setToolTip(tip);
}
