#include "canvas/SectionTitle.h"

#include "canvas/ChromeLook.h"
#include "canvas/ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The room between the title and the trailing text.
constexpr int gap = 6;

// A title that wraps only when it must, at word breaks: it asks for the
// width of its text on one line (a wrapping QLabel asks for less and breaks
// medium-long titles in two even where there is room). Narrower than its
// longest word, it shows one line cut short with an ellipsis (never below its
// first letter), and the whole title as its tooltip.
class WrappingTitle : public QLabel
{
public:
    explicit WrappingTitle(QWidget *parent)
        : QLabel(parent)
    {
        setWordWrap(true);
    }

    // Rounded up, and a pixel more that the label's text layout keeps at
    // the end of a line: given less, the label breaks its last word onto a
    // second line.
    int oneLineWidth() const
    {
        return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1 + horizontalMargins();
    }

    // The narrowest width that shows every word whole.
    int longestWordWidth() const
    {
        int widest = 0;
        for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, int(std::ceil(QFontMetricsF(font()).horizontalAdvance(word))));
        return widest + horizontalMargins();
    }

    bool cutAt(int width) const { return width < longestWordWidth(); }

    QSize sizeHint() const override
    {
        const int oneLine = oneLineWidth();
        return QSize(oneLine, heightForWidth(oneLine));
    }

    QSize minimumSizeHint() const override
    {
        const int least = ElidedLabel::leastWidth(font(), text()) + horizontalMargins();
        return QSize(std::min(least, oneLineWidth()), fontMetrics().height());
    }

    int heightForWidth(int width) const override
    {
        return cutAt(width) ? fontMetrics().height() + verticalMargins() : QLabel::heightForWidth(width);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        ElidedLabel::followElision(this, cutAt(width()), text());
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!cutAt(width())) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         ElidedLabel::elide(font(), text(), area.width()));
    }

private:
    int horizontalMargins() const
    {
        const QMargins m = contentsMargins();
        return m.left() + m.right() + 2 * margin();
    }

    int verticalMargins() const
    {
        const QMargins m = contentsMargins();
        return m.top() + m.bottom() + 2 * margin();
    }
};

template<typename Label>
Label *label(const QString &text, int pixelSize, QFont::Weight weight, qreal opacity, QWidget *parent)
{
    auto *l = new Label(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    l->setFont(f);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, ChromeLook::white(opacity));
    l->setPalette(palette);
    return l;
}

const WrappingTitle *wrapping(const QLabel *title)
{
    return static_cast<const WrappingTitle *>(title);
}

} // namespace

SectionTitle::SectionTitle(const QString &title, const std::optional<QString> &trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(label<WrappingTitle>(title, ChromeLook::sectionTitleSize, QFont::DemiBold,
                                   ChromeLook::sectionTitleOpacity, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTrailing(trailing);
}

QString SectionTitle::title() const
{
    return m_title->text();
}

std::optional<QString> SectionTitle::trailing() const
{
    return m_trailing ? std::optional<QString>(m_trailing->text()) : std::nullopt;
}

void SectionTitle::setTrailing(const std::optional<QString> &trailing)
{
    if (!trailing) {
        delete m_trailing;
        m_trailing = nullptr;
    } else {
        if (!m_trailing) {
            m_trailing = label<ElidedLabel>(QString(), ChromeLook::sectionTrailingSize, QFont::Medium,
                                            ChromeLook::sectionTrailingOpacity, this);
            m_trailing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_trailing->show();
        }
        m_trailing->setText(*trailing);
    }
    updateGeometry();
    arrange();
}

std::pair<int, int> SectionTitle::share(int width) const
{
    const WrappingTitle *title = wrapping(m_title);
    if (!m_trailing)
        return {width, 0};
    const int trailing = m_trailing->sizeHint().width();
    const int room = std::max(0, width - gap);
    // Both whole: the title takes all the room the trailing text leaves, on
    // one line where that holds it, else wrapped.
    if (title->longestWordWidth() + trailing <= room)
        return {room - trailing, trailing};
    // The trailing text is cut short first, down to its first letter; then
    // the title.
    const int least = std::min(m_trailing->minimumSizeHint().width(), trailing);
    const int cutTrailing = std::clamp(room - title->longestWordWidth(), std::min(least, room), trailing);
    return {room - cutTrailing, cutTrailing};
}

QSize SectionTitle::sizeHint() const
{
    const int trailing = m_trailing ? gap + m_trailing->sizeHint().width() : 0;
    const int width = wrapping(m_title)->oneLineWidth() + trailing;
    return QSize(width, heightForWidth(width));
}

QSize SectionTitle::minimumSizeHint() const
{
    // The two texts one above the other.
    const int trailing = m_trailing ? m_trailing->minimumSizeHint().width() : 0;
    const int width = std::max(m_title->minimumSizeHint().width(), trailing);
    return QSize(width, heightForWidth(width));
}

bool SectionTitle::stacks(int width) const
{
    return m_trailing
        && width < m_title->minimumSizeHint().width() + gap + m_trailing->minimumSizeHint().width();
}

int SectionTitle::heightForWidth(int width) const
{
    const int trailingHeight = m_trailing ? m_trailing->sizeHint().height() : 0;
    if (stacks(width))
        return m_title->heightForWidth(width) + trailingHeight;
    const auto [title, trailing] = share(width);
    return std::max(m_title->heightForWidth(title), trailingHeight);
}

void SectionTitle::resizeEvent(QResizeEvent *)
{
    arrange();
}

bool SectionTitle::event(QEvent *event)
{
    // A text of the row asks for another size.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void SectionTitle::arrange()
{
    if (stacks(width())) {
        // Too narrow for the first letter of both: the trailing text goes
        // under the title, at the right edge.
        const int titleHeight = std::max(m_title->heightForWidth(width()), 0);
        m_title->setGeometry(0, 0, width(), titleHeight);
        m_trailing->setGeometry(0, titleHeight, width(), m_trailing->sizeHint().height());
        return;
    }
    const auto [title, trailing] = share(width());
    m_title->setGeometry(0, 0, title, std::max(m_title->heightForWidth(title), 0));
    if (m_trailing) {
        // The trailing text keeps to the right edge, level with the title's
        // first line.
        const int lineHeight = m_trailing->sizeHint().height();
        m_trailing->setGeometry(width() - trailing, std::max(0, (m_title->fontMetrics().height() - lineHeight) / 2),
                                trailing, lineHeight);
    }
}
