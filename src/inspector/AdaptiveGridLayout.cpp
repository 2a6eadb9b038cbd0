/*
 * Lays items out in as many columns as the width holds, using Columns for the count and the column
 * width. One arrange pass serves both measuring (heightForWidth, sizeHint) and placing
 * (setGeometry), so the reported height comes from the same placement rules. The layout owns its
 * items and deletes them when it is destroyed.
 */
#include "inspector/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

int AdaptiveGridLayout::Columns::count(qreal availableWidth) const
{
    const qreal step = minimum + spacing;
    // A non-positive step or an infinite or NaN width gives one column, instead of a division by
    // zero or a meaningless count.
    if (!(step > 0) || !std::isfinite(availableWidth))
        return 1;
    // With minimum 100 and spacing 10, a width of 330 gives ⌊340 / 110⌋ = 3 columns, and a width
    // of 200 gives 1.
    return std::max(1, int(std::floor((availableWidth + spacing) / step)));
}

qreal AdaptiveGridLayout::Columns::width(qreal availableWidth) const
{
    const int n = count(availableWidth);
    // A width of 330 with 3 columns leaves (330 − 20) / 3 ≈ 103.3 for each, capped at maximum; a
    // negative share becomes 0.
    const qreal shared = std::max<qreal>(0, (availableWidth - (n - 1) * spacing) / n);
    return std::min(maximum, shared);
}

AdaptiveGridLayout::AdaptiveGridLayout(const Columns &columns, qreal rowSpacing, Qt::Alignment itemAlignment,
                                       QWidget *parent)
    : QLayout(parent)
    , m_columns(columns)
    , m_rowSpacing(rowSpacing)
    , m_itemAlignment(itemAlignment)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void AdaptiveGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Only measures: apply is false, so no item moves.
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    // One column at the minimum width, rounded up, plus margins: the one-column layout.
    const int width = int(std::ceil(m_columns.minimum)) + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGridLayout::minimumSize() const
{
    // The height depends on the width (heightForWidth); the least it can be
    // is one row. Reporting the one-column height here would make every
    // container at least that high, whatever width it gives the grid.
    const QMargins m = contentsMargins();
    int row = 0;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            row = std::max(row, item->minimumSize().height());
    }
    return QSize(int(std::ceil(m_columns.minimum)) + m.left() + m.right(), row + m.top() + m.bottom());
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}

int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    // Empty items, such as hidden widgets, get no cell, so they leave no hole in the rows.
    QList<QLayoutItem *> visible;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            visible << item;
    }
    if (visible.isEmpty())
        return 0;
    const int columns = m_columns.count(rect.width());
    const qreal columnWidth = m_columns.width(rect.width());
    qreal y = rect.y();
    for (int first = 0; first < visible.size(); first += columns) {
        const int last = std::min<int>(first + columns, visible.size());
        int rowHeight = 0;
        QList<QRect> places;
        for (int i = first; i < last; ++i) {
            QLayoutItem *item = visible.at(i);
            const qreal left = rect.x() + (i - first) * (columnWidth + m_columns.spacing);
            int width = int(std::floor(columnWidth));
            // A non-expanding item takes its hint up to the column width but never less than its
            // minimum, so it may be wider than the column.
            if (!(item->expandingDirections() & Qt::Horizontal))
                width = std::max(std::min(width, item->sizeHint().width()), item->minimumSize().width());
            // Items with height-for-width are measured at the width just chosen.
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            qreal x = left;
            if (m_itemAlignment & Qt::AlignHCenter)
                x = left + (columnWidth - width) / 2;
            // An item that cannot be as narrow as its column reaches into
            // the room between the columns, never past the grid's right edge.
            x = std::max<qreal>(rect.x(), std::min<qreal>(x, rect.x() + rect.width() - width));
            places << QRect(int(std::lround(x)), int(std::lround(y)), width, height);
            rowHeight = std::max(rowHeight, height);
        }
        if (apply) {
            for (int i = first; i < last; ++i)
                visible.at(i)->setGeometry(places.at(i - first));
        }
        y += rowHeight;
        // Row spacing only goes between rows, never after the last.
        if (last < visible.size())
            y += m_rowSpacing;
    }
    return int(std::ceil(y - rect.y()));
}
