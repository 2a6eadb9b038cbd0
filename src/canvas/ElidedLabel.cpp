#include "canvas/ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// The letters a cut text keeps at least before its ellipsis: where there is
// room, it keeps as many as fit.
constexpr int leastLetters = 1;

} // namespace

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
    return shownText() != text();
}

QString ElidedLabel::shownText() const
{
    return elide(font(), text(), contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int least = std::min(leastWidth(font(), text()) + m.left() + m.right(), sizeHint().width());
    return QSize(least, QLabel::minimumSizeHint().height());
}

QString ElidedLabel::leastText(const QString &text)
{
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    QList<qsizetype> ends;
    while (ends.size() <= leastLetters && letters.toNextBoundary() != -1)
        ends.append(letters.position());
    // One letter more than the least is shown whole rather than cut.
    if (ends.size() <= leastLetters || ends.last() == text.size())
        return text;
    return QStringView(text).left(ends.at(leastLetters - 1)).trimmed().toString() + QChar(0x2026);
}

int ElidedLabel::leastWidth(const QFont &font, const QString &text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(leastText(text))));
}

QString ElidedLabel::elide(const QFont &font, const QString &text, qreal width)
{
    const QFontMetricsF metrics(font);
    // Widths measured in whole pixels round the text's width: half a pixel
    // short is no cut.
    if (metrics.horizontalAdvance(text) <= width + 0.5)
        return text;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    // Fewer letters than the least leave nothing to read.
    const QString least = leastText(text);
    return shown.size() < least.size() ? least : shown;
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
    const QString shown = shownText();
    Qt::Alignment align = alignment();
    // Squeezed below its least, the text keeps its start in view.
    if (QFontMetricsF(font()).horizontalAdvance(shown) > contentsRect().width())
        align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    painter.drawText(contentsRect(), int(align) | Qt::TextSingleLine, shown);
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refreshToolTip();
}
