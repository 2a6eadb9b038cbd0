#include "inspector/FitsWidthRow.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

int preferredWidth(const QWidget *view)
{
    if ((view->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) && view->maximumWidth() < QWIDGETSIZE_MAX)
        return std::max(view->maximumWidth(), view->sizeHint().width());
    return view->sizeHint().width();
}

} // namespace

FitsWidthRow::FitsWidthRow(QWidget *first, QWidget *second, int horizontalSpacing, int verticalSpacing,
                           QWidget *parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    first->setParent(this);
    second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FitsWidthRow::sideBySideWidth() const
{
    return preferredWidth(m_first) + m_horizontalSpacing + preferredWidth(m_second);
}

int FitsWidthRow::heightForWidth(int width) const
{
    const int a = m_first->sizeHint().height();
    const int b = m_second->sizeHint().height();
    return fitsSideBySide(width) ? std::max(a, b) : a + m_verticalSpacing + b;
}

QSize FitsWidthRow::sizeHint() const
{
    const int width = sideBySideWidth();
    return QSize(width, heightForWidth(width));
}

QSize FitsWidthRow::minimumSizeHint() const
{
    const int width = std::max(m_first->minimumSizeHint().width(), m_second->minimumSizeHint().width());
    return QSize(width, heightForWidth(width));
}

void FitsWidthRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool FitsWidthRow::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void FitsWidthRow::arrange()
{
    const int w = width();
    const QSize a(std::min(preferredWidth(m_first), w), m_first->sizeHint().height());
    if (fitsSideBySide(w)) {
        const int left = a.width() + m_horizontalSpacing;
        m_first->setGeometry(QRect(QPoint(0, 0), a));
        m_second->setGeometry(left, 0, std::min(preferredWidth(m_second), w - left), m_second->sizeHint().height());
    } else {
        m_first->setGeometry(QRect(QPoint(0, 0), a));
        m_second->setGeometry(0, a.height() + m_verticalSpacing, std::min(preferredWidth(m_second), w),
                              m_second->sizeHint().height());
    }
}
