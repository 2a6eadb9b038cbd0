#include "inspector/FitsWidthRow.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <algorithm>

FitsWidthRow::FitsWidthRow(QWidget *first, QWidget *second, int horizontalSpacing, int verticalSpacing,
                           QWidget *parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(first, 0, Qt::AlignLeft | Qt::AlignTop);
    m_layout->addWidget(second, 0, Qt::AlignLeft | Qt::AlignTop);
    m_layout->addStretch(1);
    m_layout->setSpacing(verticalSpacing);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FitsWidthRow::sideBySideWidth() const
{
    return m_first->sizeHint().width() + m_horizontalSpacing + m_second->sizeHint().width();
}

bool FitsWidthRow::isSideBySide() const
{
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

int FitsWidthRow::heightForWidth(int width) const
{
    const int a = m_first->sizeHint().height();
    const int b = m_second->sizeHint().height();
    if (width >= sideBySideWidth())
        return std::max(a, b);
    return a + m_verticalSpacing + b;
}

QSize FitsWidthRow::minimumSizeHint() const
{
    const int width = std::max(m_first->minimumSizeHint().width(), m_second->minimumSizeHint().width());
    return QSize(width, heightForWidth(width));
}

void FitsWidthRow::resizeEvent(QResizeEvent *event)
{
    arrange(event->size().width());
    QWidget::resizeEvent(event);
}

void FitsWidthRow::arrange(int width)
{
    const bool side = width >= sideBySideWidth();
    const QBoxLayout::Direction direction = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() == direction)
        return;
    m_layout->setDirection(direction);
    m_layout->setSpacing(side ? m_horizontalSpacing : m_verticalSpacing);
    updateGeometry();
}
