#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QKeyEvent;

// A grid of choice buttons as one stop of the keyboard's Tab, as toolkits
// treat a group of choices: Tab or Shift+Tab enters the grid at its current
// cell, and the keys move inside it: Left and Right to the cell before and
// after in reading order, Up and Down to the nearest cell of the row above
// or below, Home and End to the first and last cell. Space or Return
// chooses the cell: its own click, so the keyboard does what the pointer
// does. The focus ring and the scroll that keeps the focus in view follow
// the cell like any control the keyboard moves to.
//
// Entering the grid, the current cell is the selected one (isSelected),
// else the first; a cell moved to and left unchosen is forgotten when the
// focus leaves the grid. A click focuses the cell clicked (without a ring),
// and Tab then goes on from the grid. Hidden and disabled cells are passed
// over. The owner hands over the cells again when they change and tells
// when the selection moved.
class ChoiceGridKeys : public QObject
{
    Q_OBJECT

public:
    using IsSelected = std::function<bool(const QAbstractButton *)>;

    ChoiceGridKeys(QObject *parent, IsSelected isSelected);

    // The cells in reading order.
    void setCells(const QList<QAbstractButton *> &cells);
    // The selection moved: outside the grid, Tab now enters at the selected cell.
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isCell(const QObject *object) const;
    bool canTake(const QAbstractButton *cell) const;
    // The cell the keyboard holds, if it is in the grid.
    QAbstractButton *focusedCell() const;
    // The selected cell, else the first that can take the focus.
    QAbstractButton *entryCell() const;
    void makeCurrent(QAbstractButton *cell);
    // The cell `key` moves to from `from`; null where there is none.
    QAbstractButton *neighbour(QAbstractButton *from, int key) const;
    bool handleKey(QAbstractButton *cell, QKeyEvent *event);

    IsSelected m_isSelected;
    QList<QPointer<QAbstractButton>> m_cells;
};
