#include "platform/DialogPlacement.h"

#include "platform/ScreenInfo.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace DialogPlacement {

namespace {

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

bool centreOverOwner(QWidget *dialog)
{
    QWidget *owner = dialog && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || owner->isMinimized() || !owner->windowHandle())
        return false;
    QWindow *ownerHandle = owner->windowHandle();
    const QRect ownerFrame = ownerHandle->frameGeometry();
    // Mapped, the dialog's own decorations; before that its owner's.
    QMargins decorations = ownerHandle->frameMargins();
    if (dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
        decorations = {};
    else if (dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed()
             && !dialog->windowHandle()->frameMargins().isNull())
        decorations = dialog->windowHandle()->frameMargins();
    const QSize frameSize = dialog->size().grownBy(decorations);
    QScreen *screen = ownerHandle->screen();
    const QRect area = screen ? QtScreenInfo::visibleFrameOf(screen) : QRect();
    const QRect client = centredFrame(frameSize, ownerFrame, area).marginsRemoved(decorations);
    if (dialog->testAttribute(Qt::WA_Moved) && client.topLeft() == dialog->geometry().topLeft())
        return false;
    dialog->setGeometry(client);
    return true;
}

} // namespace DialogPlacement
