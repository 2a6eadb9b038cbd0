#include "canvas/ElidedLabel.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

ElidedLabel::ElidedLabel(QWidget *parent)
    : ElidedLabel(QString(), parent)
{
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    refreshToolTip();
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("\u2026"));
    return QSize(std::min(ellipsis, sizeHint().width()) + m.left() + m.right(), QLabel::minimumSizeHint().height());
}

void ElidedLabel::followElision(QWidget *widget, bool elided, const QString &text)
{
    const QString tip = elided ? text : QString();
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
}

void ElidedLabel::refreshToolTip()
{
    followElision(this, isElided(), text());
}

bool ElidedLabel::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    // A new text or font: the tooltip follows.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange)
        refreshToolTip();
    return handled;
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refreshToolTip();
}
