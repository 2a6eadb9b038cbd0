#include "canvas/SectionTitle.h"

#include "canvas/ChromeLook.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// A label that wraps only when it must: it asks for the width of its text on
// one line (a wrapping QLabel asks for less and breaks medium-long titles in
// two even where there is room).
class WrappingTitle : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        const int oneLine = fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, text()).width() + 2 * margin()
            + m.left() + m.right();
        return QSize(oneLine, heightForWidth(oneLine));
    }
};

QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, qreal opacity, QWidget *parent,
              bool wraps = false)
{
    QLabel *l = wraps ? new WrappingTitle(parent) : new QLabel(parent);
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

} // namespace

SectionTitle::SectionTitle(const QString &title, const std::optional<QString> &trailing, QWidget *parent)
    : QWidget(parent)
    , m_title(label(title, ChromeLook::sectionTitleSize, QFont::DemiBold, ChromeLook::sectionTitleOpacity, this, true))
{
    // Where the row cannot hold the title beside the trailing text, the title
    // goes on over a second line rather than being cut.
    m_title->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_title);
    row->addStretch(1);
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
        return;
    }
    if (!m_trailing) {
        m_trailing = label(QString(), ChromeLook::sectionTrailingSize, QFont::Medium,
                           ChromeLook::sectionTrailingOpacity, this);
        m_trailing->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        layout()->addWidget(m_trailing);
    }
    m_trailing->setText(*trailing);
}
