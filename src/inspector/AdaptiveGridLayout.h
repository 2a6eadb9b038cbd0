#pragma once

#include <QLayout>
#include <QList>

#include <limits>

// A grid that fits as many columns as its width allows: with a minimum
// column width m, a maximum M and s points between columns, a width W holds
// n = max(1, ⌊(W + s) / (m + s)⌋) columns, each min(M, (W − (n − 1)·s) / n)
// wide, from the left edge. Items fill the grid row by row in the order they
// were added. An item that expands horizontally is as wide as its column;
// any other keeps its size hint (at most the column width) and sits at the
// left of its column or in its middle, as the item alignment says. One that
// cannot be as narrow as its column (a fixed size) reaches into the room
// between the columns, and one in the last column is moved left as far as
// needed to stay within the grid's width. A row is
// as high as its highest item; rowSpacing separates rows. The height follows
// the width (heightForWidth); the minimum size is one column wide and one row
// high, and the size hint is the one-column layout.
class AdaptiveGridLayout : public QLayout
{
    Q_OBJECT

public:
    struct Columns
    {
        qreal minimum = 0;
        qreal maximum = std::numeric_limits<qreal>::infinity();
        qreal spacing = 0;

        int count(qreal width) const;
        qreal width(qreal availableWidth) const;
    };

    AdaptiveGridLayout(const Columns &columns, qreal rowSpacing, Qt::Alignment itemAlignment,
                       QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    const Columns &columns() const { return m_columns; }
    // Columns at the width the layout was last given.
    int currentColumnCount() const { return m_columns.count(contentsRect().width()); }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect when apply is set; returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    Columns m_columns;
    qreal m_rowSpacing;
    Qt::Alignment m_itemAlignment;
    QList<QLayoutItem *> m_items;
};
