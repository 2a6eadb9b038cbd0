/*
 * Watches the owner's resizes and layout requests, and turns the box layout between left-to-right
 * and top-to-bottom by comparing the owner's content width with the row's side-by-side width.
 */
#include "inspector/RowOrColumn.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

RowOrColumn::RowOrColumn(QWidget *owner, QBoxLayout *row)
    : QObject(owner)
    , m_owner(owner)
    , m_row(row)
{
    owner->installEventFilter(this);
}

int RowOrColumn::sideBySideWidth() const
{
    int width = 0;
    int shown = 0;
    for (int i = 0; i < m_row->count(); ++i) {
        QLayoutItem *item = m_row->itemAt(i);
        if (item->isEmpty())
            continue;
        width += item->minimumSize().width();
        ++shown;
    }
    const QMargins margins = m_row->contentsMargins();
    // Hidden items and their gaps are left out, and a negative spacing counts as 0. Example: shown
    // minimums of 80, 60 and 100 with spacing 6 and no margins need 252.
    return width + std::max(0, shown - 1) * std::max(0, m_row->spacing()) + margins.left() + margins.right();
}

bool RowOrColumn::isSideBySide() const
{
    return m_row->direction() == QBoxLayout::LeftToRight;
}

void RowOrColumn::fit()
{
    const QBoxLayout::Direction direction
        = m_owner->contentsRect().width() >= sideBySideWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
}

bool RowOrColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fit();
    // Returns false so the owner still handles each event.
    return false;
}
