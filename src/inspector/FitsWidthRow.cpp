/*
 * Places two child views by hand at its own width, either side by side or one above the other.
 * arrange does the placing and runs again on resize, on layout requests and when the shrink mode
 * changes. The fit test compares the width with sideBySideWidth. heightForWidth and both size
 * hints use that same test, so the parent sets aside the height that arrange will use.
 */
#include "inspector/FitsWidthRow.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The width a view asks for: its size hint, no wider than its maximum.
int idealWidth(const QWidget *view)
{
    return std::min(view->sizeHint().width(), view->maximumWidth());
}

// The width a view takes out of `available`: a view that expands grows up to
// its maximum, any other keeps its ideal width; neither goes past `available`.
int takenWidth(const QWidget *view, int available)
{
    // Expanding, MinimumExpanding and Ignored policies all carry ExpandFlag.
    const bool grows = view->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    // Example: an expanding view with no maximum, given 200, wants 200; with a maximum of 120 and
    // a hint of 90 it wants 120, cut to 100 if only 100 is available.
    const int wanted = grows ? std::max(view->maximumWidth() < QWIDGETSIZE_MAX ? view->maximumWidth() : available,
                                        idealWidth(view))
                             : idealWidth(view);
    return std::max(0, std::min(wanted, available));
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
    // Reparenting puts both views in the row's coordinates and makes the row their owner.
    first->setParent(this);
    second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes the parent's layout ask heightForWidth, because stacking changes the
    // height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FitsWidthRow::setFirstShrinks(bool shrinks)
{
    m_firstShrinks = shrinks;
    updateGeometry();
    arrange();
}

int FitsWidthRow::sideBySideWidth() const
{
    // Example: with the first view's minimum at 40 and its ideal at 100, a spacing of 8 and a
    // second view of 60, the row stays side by side down to 108 instead of 168.
    const int first = m_firstShrinks ? std::min(m_first->minimumSizeHint().width(), idealWidth(m_first))
                                     : idealWidth(m_first);
    return first + m_horizontalSpacing + idealWidth(m_second);
}

int FitsWidthRow::heightForWidth(int width) const
{
    const int a = m_first->sizeHint().height();
    const int b = m_second->sizeHint().height();
    // Example: heights 20 and 30 with a vertical spacing of 6 give 30 side by side and 56 stacked.
    return fitsSideBySide(width) ? std::max(a, b) : a + m_verticalSpacing + b;
}

QSize FitsWidthRow::sizeHint() const
{
    // In shrink mode the hint still asks for both views at full width, though they fit narrower.
    const int width = m_firstShrinks ? idealWidth(m_first) + m_horizontalSpacing + idealWidth(m_second)
                                     : sideBySideWidth();
    return QSize(width, heightForWidth(width));
}

QSize FitsWidthRow::minimumSizeHint() const
{
    // Stacked, each view needs only its own minimum, so the wider of the two is the least width.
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
    // A child's updateGeometry posts a layout request here, so a changed hint reaches the parent
    // and the views are placed again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void FitsWidthRow::arrange()
{
    const int w = width();
    if (fitsSideBySide(w) && m_firstShrinks) {
        // The first view takes what the second leaves.
        const int b = idealWidth(m_second);
        // Example: at width 200 with spacing 8 and the second view's ideal at 60, the first view
        // gets up to 132.
        const int a = takenWidth(m_first, std::max(0, w - m_horizontalSpacing - b));
        m_first->setGeometry(0, 0, a, m_first->sizeHint().height());
        m_second->setGeometry(a + m_horizontalSpacing, 0, b, m_second->sizeHint().height());
    } else if (fitsSideBySide(w)) {
        // The second view grows into what the first leaves.
        const QSize a(std::min(idealWidth(m_first), w), m_first->sizeHint().height());
        const int left = a.width() + m_horizontalSpacing;
        m_first->setGeometry(QRect(QPoint(0, 0), a));
        m_second->setGeometry(left, 0, takenWidth(m_second, w - left), m_second->sizeHint().height());
    } else {
        // Stacked, each view measures against the full width.
        const QSize a(takenWidth(m_first, w), m_first->sizeHint().height());
        m_first->setGeometry(QRect(QPoint(0, 0), a));
        m_second->setGeometry(0, a.height() + m_verticalSpacing, takenWidth(m_second, w),
                              m_second->sizeHint().height());
    }
}
