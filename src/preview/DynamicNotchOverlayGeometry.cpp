#include "preview/DynamicNotchOverlayGeometry.h"

#include "platform/ScreenInfo.h"

#include <algorithm>

namespace DynamicNotchOverlayGeometry {

int targetScreen(const ScreenInfo &screens, int preferredScreen)
{
    const int count = int(screens.screens().size());
    if (preferredScreen >= 0 && preferredScreen < count)
        return preferredScreen;
    const int underPointer = screens.screenIndexUnderPointer();
    if (underPointer >= 0)
        return underPointer;
    const int main = screens.mainScreenIndex();
    if (main >= 0 && main < count)
        return main;
    return count > 0 ? 0 : -1;
}

bool screenHasNotch(const ScreenInfo &screens, int preferredScreen)
{
    const int index = targetScreen(screens, preferredScreen);
    if (index < 0)
        return false;
    return screens.screens().at(index).safeAreaTop > 0;
}

QRectF frame(const ScreenInfo &screens, const QSizeF &size, int index, int preferredScreen,
             std::optional<qreal> stackStep)
{
    const int target = targetScreen(screens, preferredScreen);
    // The full frame: the panel covers the desktop's top panel and the notch.
    const QRectF screen = target >= 0 ? screens.screens().at(target).frame : QRectF();
    const qreal step = stackStep.value_or(size.height() + stackGap);
    const qreal x = screen.center().x() - size.width() / 2;
    // Index 0 touches the top edge; each further index hangs one step lower,
    // down to the screen's bottom edge: a panel the screen has no room for
    // lies over the one above it.
    qreal y = screen.top() + topDistance + index * step;
    if (!screen.isEmpty())
        y = std::max(std::min(y, screen.bottom() - size.height()), screen.top() + topDistance);
    return QRectF(QPointF(x, y), size);
}

qreal expandedBodyInset(qreal width)
{
    return std::min(std::max(width * 0.1, 38.0), 64.0);
}

qreal expandedBodyWidth(qreal width)
{
    return width - 2 * expandedBodyInset(width);
}

int panelScreen(const ScreenInfo &screens, const QRectF &panelFrame, bool hasBeenShown)
{
    if (!hasBeenShown)
        return -1;
    const QList<ScreenDescription> all = screens.screens();
    int best = -1;
    qreal bestArea = 0;
    for (int i = 0; i < all.size(); ++i) {
        const QRectF common = all.at(i).frame.intersected(panelFrame);
        const qreal area = common.width() * common.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

} // namespace DynamicNotchOverlayGeometry
