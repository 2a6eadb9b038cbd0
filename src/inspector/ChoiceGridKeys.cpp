/*
 * Makes a list of button cells behave as one Tab stop by filtering each cell's events. Focus-in
 * makes a cell the only cell with StrongFocus, and the rest get ClickFocus. A focus-out that is
 * not expected to return moves that stop back to the entry cell. Key presses move the focus or
 * click. setCells swaps the filters and picks the current cell, and selectionChanged moves it only
 * while no cell holds the focus. Neighbours are worked out afresh on each key from the visible,
 * enabled cells, with Up and Down comparing positions in window coordinates.
 */
#include "inspector/ChoiceGridKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <cstdlib>
#include <limits>

namespace {

// Window coordinates let cells with different parents be compared; the size is kept so tops and
// centres can be measured.
QRect placeOf(const QWidget *cell)
{
    return QRect(cell->mapTo(cell->window(), QPoint(0, 0)), cell->size());
}

} // namespace

ChoiceGridKeys::ChoiceGridKeys(QObject *parent, IsSelected isSelected)
    : QObject(parent)
    , m_isSelected(std::move(isSelected))
{
}

void ChoiceGridKeys::setCells(const QList<QAbstractButton *> &cells)
{
    // Filters are taken off the old cells that still exist before the list is replaced, so a cell
    // dropped from the grid no longer sends its keys here.
    for (const QPointer<QAbstractButton> &cell : std::as_const(m_cells)) {
        if (cell)
            cell->removeEventFilter(this);
    }
    m_cells.clear();
    for (QAbstractButton *cell : cells) {
        m_cells.append(cell);
        cell->installEventFilter(this);
    }
    QAbstractButton *focused = focusedCell();
    // A cell that already holds the focus stays current when the cells are handed over again;
    // otherwise the Tab stop goes to the entry cell.
    makeCurrent(focused ? focused : entryCell());
}

void ChoiceGridKeys::selectionChanged()
{
    // While a cell holds the focus, the Tab stop stays on it, so a selection change does not pull
    // the stop away from the cell the keyboard is on.
    if (!focusedCell())
        makeCurrent(entryCell());
}

bool ChoiceGridKeys::isCell(const QObject *object) const
{
    for (const QPointer<QAbstractButton> &cell : m_cells) {
        if (cell && cell == object)
            return true;
    }
    return false;
}

bool ChoiceGridKeys::canTake(const QAbstractButton *cell) const
{
    return cell && !cell->isHidden() && cell->isEnabled();
}

QAbstractButton *ChoiceGridKeys::focusedCell() const
{
    QWidget *focus = QApplication::focusWidget();
    // While another window is active (an open panel of the grid's own), the
    // grid's window keeps the control it gives the focus back to.
    if (!focus && !m_cells.isEmpty() && m_cells.constFirst())
        focus = m_cells.constFirst()->window()->focusWidget();
    return isCell(focus) ? static_cast<QAbstractButton *>(focus) : nullptr;
}

QAbstractButton *ChoiceGridKeys::entryCell() const
{
    QAbstractButton *first = nullptr;
    for (const QPointer<QAbstractButton> &cell : m_cells) {
        if (!canTake(cell))
            continue;
        // The first selected cell that can take the focus wins at once; with none selected, or no
        // callback given, the first cell that can take the focus is used.
        if (m_isSelected && m_isSelected(cell))
            return cell;
        if (!first)
            first = cell;
    }
    return first;
}

void ChoiceGridKeys::makeCurrent(QAbstractButton *cell)
{
    // Only the current cell is a Tab stop; the others still take a click's focus.
    for (const QPointer<QAbstractButton> &each : std::as_const(m_cells)) {
        // With a null cell, when no cell can take the focus, every cell gets ClickFocus and the
        // grid has no Tab stop.
        if (each)
            each->setFocusPolicy(each == cell ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

QAbstractButton *ChoiceGridKeys::neighbour(QAbstractButton *from, int key) const
{
    QList<QAbstractButton *> order;
    for (const QPointer<QAbstractButton> &cell : m_cells) {
        if (canTake(cell))
            order.append(cell);
    }
    const qsizetype at = order.indexOf(from);
    // A start cell that is hidden or disabled is not in the order, so no key moves from it.
    if (order.isEmpty() || at < 0)
        return nullptr;
    switch (key) {
    case Qt::Key_Left:
        // There is no wrapping: Left on the first cell and Right on the last give null.
        return at > 0 ? order.at(at - 1) : nullptr;
    case Qt::Key_Right:
        return at + 1 < order.size() ? order.at(at + 1) : nullptr;
    case Qt::Key_Home:
        return order.constFirst();
    case Qt::Key_End:
        return order.constLast();
    default:
        break;
    }
    // Up and Down: the nearest row above or below, there the cell whose
    // middle is nearest across.
    const bool up = key == Qt::Key_Up;
    const QRect here = placeOf(from);
    QAbstractButton *best = nullptr;
    int bestRow = 0;
    int bestAcross = std::numeric_limits<int>::max();
    for (QAbstractButton *cell : std::as_const(order)) {
        const QRect place = placeOf(cell);
        // Example: from a cell whose top is 40, Up skips cells with tops of 40 or more; rows at
        // tops 0 and 20 are 40 and 20 away, so the row at 20 wins, and in it the cell whose centre
        // is closest across.
        if (up ? place.top() >= here.top() : place.top() <= here.top())
            continue;
        const int row = std::abs(place.top() - here.top());
        const int across = std::abs(place.center().x() - here.center().x());
        // On equal distances the earlier cell in reading order is kept.
        if (!best || row < bestRow || (row == bestRow && across < bestAcross)) {
            best = cell;
            bestRow = row;
            bestAcross = across;
        }
    }
    return best;
}

bool ChoiceGridKeys::handleKey(QAbstractButton *cell, QKeyEvent *event)
{
    // Shift is not in the mask, so Shift with an arrow still moves; with Control, Alt or Meta the
    // key goes on to the button unhandled.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // At the grid's edge the key does nothing: the focus stays in it.
        QAbstractButton *to = neighbour(cell, event->key());
        const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up || event->key() == Qt::Key_Home;
        // A Tab or Backtab reason makes the move look like keyboard navigation, so the focus ring
        // shows on the new cell.
        if (to && to != cell)
            to->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        // The key is consumed even when there is no neighbour, so it never reaches the button or
        // its parents.
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Auto-repeat is ignored, so holding Return clicks once.
        if (!event->isAutoRepeat())
            cell->click();
        return true;
    default:
        // Space presses the button itself, as the pointer does.
        return false;
    }
}

bool ChoiceGridKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (!isCell(watched))
        return false;
    auto *cell = static_cast<QAbstractButton *>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Any focus-in, a click included, makes this cell the Tab stop.
        makeCurrent(cell);
        break;
    case QEvent::FocusOut: {
        // Gone with its window or into a menu, the focus comes back here.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // After a window switch or a popup the focus returns to this cell, so the stop is kept;
        // otherwise, if no other cell took the focus, the stop goes back to the entry cell.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !focusedCell())
            makeCurrent(entryCell());
        break;
    }
    case QEvent::KeyPress:
        return handleKey(cell, static_cast<QKeyEvent *>(event));
    default:
        break;
    }
    return false;
}
