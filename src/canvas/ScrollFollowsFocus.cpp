/*
 * Keeps a focused control of a scroll area's content in view: an application-wide event filter
 * sees every FocusIn, and for a widget inside the area's content it scrolls the control into view
 * at once, or, for a click still held, after the button's release. The control last shown is
 * remembered, so that layout requests and resizes of the content can queue one deferred check that
 * scrolls it whole again. bringIntoView does the scrolling for both paths, one axis at a time
 * through valueShowing.
 */
#include "canvas/ScrollFollowsFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// The scroll value that shows the span [start, end) whole in a view `length`
// long now at `value`: unchanged where it shows already.
int valueShowing(int value, int length, int start, int end, int margin)
{
    // With value 0, length 100, span [150, 170) and margin 8: from 142, to 178; the span fits and
    // starts below the view's top, but 178 passes 100, so the result is 78, showing 78 to 178.
    const int from = start - margin;
    const int to = end + margin;
    // Too long for the view, or starting above it: the leading edge, margin included, goes to the
    // view's start.
    if (to - from > length || from < value)
        return from;
    if (to > value + length)
        return to - length;
    return value;
}

} // namespace

ScrollFollowsFocus::ScrollFollowsFocus(QScrollArea *area, int margin)
    : QObject(area)
    , m_area(area)
    , m_margin(margin)
{
    // So Tab stops only at the controls inside, never at the area.
    area->setFocusPolicy(Qt::NoFocus);
    // The filter watches every object, because focus arrives at the content's controls, not at the
    // area.
    qApp->installEventFilter(this);
}

void ScrollFollowsFocus::bringIntoView(QScrollArea *area, const QWidget *control, int margin)
{
    const QWidget *content = area->widget();
    if (!content || !control || !content->isAncestorOf(control))
        return;
    // The control's rectangle in the content's coordinates, which is what the scroll values
    // measure; right() and bottom() are inclusive, hence the + 1 below.
    const QRect place(control->mapTo(content, QPoint(0, 0)), control->size());
    const QSize view = area->viewport()->size();
    QScrollBar *horizontal = area->horizontalScrollBar();
    QScrollBar *vertical = area->verticalScrollBar();
    // QScrollBar::setValue clamps to its range, so a margin past the content's edge only scrolls
    // to the end.
    horizontal->setValue(valueShowing(horizontal->value(), view.width(), place.left(), place.right() + 1, margin));
    vertical->setValue(valueShowing(vertical->value(), view.height(), place.top(), place.bottom() + 1, margin));
}

void ScrollFollowsFocus::keepInView()
{
    m_keepPending = false;
    QWidget *control = m_shown;
    const QWidget *content = m_area->widget();
    // Only the control that still has the focus and still lies in the content.
    if (!control || !control->hasFocus() || !content || !content->isAncestorOf(control))
        return;
    const QWidget *viewport = m_area->viewport();
    const QRect place(control->mapTo(viewport, QPoint(0, 0)), control->size());
    // Wholly in view needs nothing; wholly out of view means the user scrolled it away, and it is
    // left there.
    if (viewport->rect().intersects(place) && !viewport->rect().contains(place))
        bringIntoView(m_area, control, m_margin);
}

bool ScrollFollowsFocus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // Only once the last button is up, so a release of one of several held buttons does not
        // trigger it.
        if (m_afterRelease && QApplication::mouseButtons() == Qt::NoButton) {
            // After the click has been handled.
            QTimer::singleShot(0, this, [this, control = m_afterRelease] {
                if (control && control->hasFocus()) {
                    bringIntoView(m_area, control, m_margin);
                    m_shown = control;
                }
            });
            m_afterRelease = nullptr;
        }
        return false;
    case QEvent::LayoutRequest:
    case QEvent::Resize:
        // Once the content's layout has placed its controls anew.
        if (watched == m_area->widget() && m_shown && !m_keepPending) {
            m_keepPending = true;
            QTimer::singleShot(0, this, &ScrollFollowsFocus::keepInView);
        }
        return false;
    case QEvent::FocusIn:
        break;
    default:
        return false;
    }
    const QWidget *content = m_area->widget();
    if (!watched->isWidgetType() || !content || !content->isAncestorOf(static_cast<QWidget *>(watched)))
        return false;
    auto *control = static_cast<QWidget *>(watched);
    switch (static_cast<QFocusEvent *>(event)->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return false;
    case Qt::MouseFocusReason:
        // While the press is still down, the scroll waits for its release so the control does not
        // move away from under the pointer.
        if (QApplication::mouseButtons() != Qt::NoButton) {
            m_afterRelease = control;
            return false;
        }
        break;
    default:
        break;
    }
    // Any other focus drops a pending release-scroll, so an older click cannot scroll later.
    m_afterRelease = nullptr;
    bringIntoView(m_area, control, m_margin);
    m_shown = control;
    return false;
}
