#include "platform/DialogPlacement.h"

#include "platform/ScreenInfo.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace DialogPlacement {

namespace {

// The visible frame of `screen` that a dialog's frame is kept inside. On a
// screen whose scale is not whole, less one point at the right and the
// bottom: the frame and the window are each rounded to whole pixels, and
// together they can pass it by a pixel.
QRect fittingArea(const QScreen *screen)
{
    const QRect area = screen ? QtScreenInfo::visibleFrameOf(screen) : QRect();
    if (area.isEmpty())
        return area;
    const qreal ratio = screen->devicePixelRatio();
    return ratio == std::floor(ratio) ? area : area.adjusted(0, 0, -1, -1);
}

// Keeps [start, start + length) inside [low, low + room) where it fits.
int keptInside(int start, int length, int low, int room)
{
    if (length >= room)
        return low;
    return qBound(low, start, low + room - length);
}

} // namespace

QRect centredFrame(const QSize &frameSize, const QRect &ownerFrame, const QRect &area)
{
    // Centres by the doubled coordinates, so an odd difference of sizes
    // loses the same half pixel on both sides whatever the signs.
    const QPoint doubledCentre = ownerFrame.topLeft() * 2 + QPoint(ownerFrame.width(), ownerFrame.height());
    QRect frame(QPoint((doubledCentre.x() - frameSize.width()) / 2, (doubledCentre.y() - frameSize.height()) / 2),
                frameSize);
    if (area.isEmpty())
        return frame;
    frame.moveTo(keptInside(frame.x(), frame.width(), area.x(), area.width()),
                 keptInside(frame.y(), frame.height(), area.y(), area.height()));
    return frame;
}

bool centreOverOwner(QWidget *dialog, Asking asking)
{
    QWidget *owner = dialog && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || owner->isMinimized() || !owner->windowHandle())
        return false;
    QWindow *ownerHandle = owner->windowHandle();
    QScreen *screen = ownerHandle->screen();
    // The dialog stands on its owner's monitor: its pixels are worked out at
    // that monitor's scale from the start, and a size Qt gave it for another
    // monitor (two thirds of that one at most) is given for this one.
    QWindow *handle = dialog->windowHandle();
    if (screen && handle && !handle->isVisible() && handle->screen() != screen) {
        handle->setScreen(screen);
        if (!dialog->testAttribute(Qt::WA_Resized)) {
            dialog->adjustSize();
            dialog->setAttribute(Qt::WA_Resized, false);
        }
    }
    const QRect ownerFrame = ownerHandle->frameGeometry();
    // Mapped, the dialog's own decorations; before that its owner's.
    QMargins decorations = ownerHandle->frameMargins();
    if (dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
        decorations = {};
    else if (dialog->isVisible() && handle && handle->isExposed() && !handle->frameMargins().isNull())
        decorations = handle->frameMargins();
    const QRect area = fittingArea(screen);
    // A size Qt chose (no more than two thirds of a monitor) is chosen for
    // this monitor; and none is larger than it shows, decorations included.
    QSize size = dialog->size();
    if (screen && !dialog->testAttribute(Qt::WA_Resized))
        size = size.boundedTo(screen->availableSize() * 2 / 3).expandedTo(dialog->minimumSizeHint());
    if (!area.isEmpty()) {
        const QSize room(area.width() - decorations.left() - decorations.right(),
                         area.height() - decorations.top() - decorations.bottom());
        if (room.isValid()) {
            const QSize minimum = dialog->minimumSize();
            if (minimum.width() > room.width() || minimum.height() > room.height())
                dialog->setMinimumSize(minimum.boundedTo(room));
            size = size.boundedTo(room);
        }
    }
    const QRect client = centredFrame(size.grownBy(decorations), ownerFrame, area).marginsRemoved(decorations);
    if (client == dialog->geometry()) {
        if (asking == Asking::whereItMoves && dialog->testAttribute(Qt::WA_Moved))
            return false;
        // Qt asks the window system for nothing where its account has the
        // window in place already: a place a pixel over first makes the
        // request go out.
        if (asking == Asking::always && handle && handle->isVisible()) {
            handle->setGeometry(client.translated(1, 0));
            handle->setGeometry(client);
            return true;
        }
    }
    dialog->setGeometry(client);
    return true;
}

} // namespace DialogPlacement
