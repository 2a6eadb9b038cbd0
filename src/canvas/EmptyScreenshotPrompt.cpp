/*
 * Shows a fixed prompt as a wrapped, centred label that takes whatever room it is given.
 * wrappedLines() lays the text out with QTextLayout at the contents width, keeps as many lines as
 * the height holds, and runs the rest of the text onto the last kept line, cut by
 * ElidedLabel::elide. paintEvent() leaves drawing to QLabel while every line fits and draws the
 * kept lines itself only when cut. resizeEvent() lays the text out again at the new size and sets
 * the tooltip from whether it was cut.
 */
#include "canvas/EmptyScreenshotPrompt.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

EmptyScreenshotPrompt::EmptyScreenshotPrompt(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(promptText());
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // Ignored both ways: the prompt never asks for its text's size, so a layout may squeeze it to
    // any width or height.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QFont f = font();
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ChromeLook::white(0.72));
    setPalette(palette);
}

QString EmptyScreenshotPrompt::promptText()
{
    return QStringLiteral("Please take a screenshot to start editing.");
}

QStringList EmptyScreenshotPrompt::wrappedLines(bool *allFit) const
{
    const QRect room = contentsRect();
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<std::pair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    // At least one line is kept even when the room is lower than one line; with a height of 50 and
    // a line spacing of 24, int(50 / 24) keeps 2 lines.
    const int fitting = std::max(1, int(room.height() / lineHeight));
    *allFit = spans.size() <= fitting;
    QStringList lines;
    for (qsizetype i = 0; i < spans.size() && i < fitting; ++i) {
        // Only the last kept line, and only when lines were dropped, takes the rest of the text;
        // when everything fits, each line keeps just its own span.
        const bool last = i == fitting - 1 && !*allFit;
        // The last line that fits ends the text: the rest goes after it, cut.
        const QString line = last ? text().mid(spans.at(i).first) : text().mid(spans.at(i).first, spans.at(i).second);
        // elide never cuts below the first letter and an ellipsis, so this line may run wider than
        // the room.
        lines.append(last ? ElidedLabel::elide(font(), line.trimmed(), room.width()) : line.trimmed());
    }
    return lines;
}

QStringList EmptyScreenshotPrompt::shownLines() const
{
    bool allFit = true;
    return wrappedLines(&allFit);
}

void EmptyScreenshotPrompt::paintEvent(QPaintEvent *event)
{
    bool allFit = true;
    const QStringList lines = wrappedLines(&allFit);
    if (allFit) {
        QLabel::paintEvent(event);
        return;
    }
    // Cut short: the lines that fit, centred, the last one ending in an
    // ellipsis.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect room = contentsRect();
    const int lineHeight = QFontMetricsF(font()).lineSpacing();
    // The kept lines are centred as a block; when the room is lower than one line this goes above
    // room.top().
    int top = room.top() + (room.height() - lineHeight * int(lines.size())) / 2;
    for (const QString &line : lines) {
        const QRect band(room.left(), top, room.width(), lineHeight);
        // Narrower than the first letter and the ellipsis: their start shows.
        const bool squeezed = QFontMetricsF(font()).horizontalAdvance(line) > room.width();
        painter.drawText(band, (squeezed ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        top += lineHeight;
    }
}

void EmptyScreenshotPrompt::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    bool allFit = true;
    // Only allFit is wanted here; the lines are laid out again when painted.
    wrappedLines(&allFit);
    ElidedLabel::followElision(this, !allFit, text());
}
