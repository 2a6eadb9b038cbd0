#include "canvas/ElidedPushButton.h"

#include "canvas/ElidedLabel.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// A narrow button's text may reach this far into its padding, two points
// on either side, before it is cut.
constexpr int paddingLent = 4;

} // namespace

ElidedPushButton::ElidedPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

void ElidedPushButton::setWholeTexts(const QStringList &texts)
{
    m_wholeTexts = texts;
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
    return ElidedLabel::elide(font(), text(), textRoom() + paddingLent);
}

bool ElidedPushButton::isElided() const
{
    return shownText() != text();
}

QSize ElidedPushButton::sizeFor(const QString &text) const
{
    // As the button measures its own text, so that every width compares
    // with its size hint.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text;
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text);
    QSize contents(textSize.width(), std::max(textSize.height(), fontMetrics().height()));
    if (!icon().isNull())
        contents = QSize(contents.width() + iconSize().width() + 4, std::max(contents.height(), iconSize().height()));
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

QSize ElidedPushButton::minimumSizeHint() const
{
    const QSize full = sizeHint();
    return QSize(std::min(steadyLeastWidth(), full.width()), full.height());
}

int ElidedPushButton::steadyLeastWidth() const
{
    // With whole texts, they set the least width alone (a first letter and
    // an ellipsis are no wider than a short name), so it stays the same
    // whichever text the button shows.
    if (m_wholeTexts.isEmpty())
        return sizeFor(ElidedLabel::leastText(text())).width() - paddingLent;
    int least = 0;
    for (const QString &whole : m_wholeTexts)
        least = std::max(least, sizeFor(whole).width() - paddingLent);
    return least;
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
    // The keyboard's ring goes round the button (KeyboardFocusFrame), as
    // round the other buttons of the bars: the style draws none inside it.
    option.state &= ~QStyle::State_HasFocus;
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
