/*
 * Computes where the classic overlays go from the screens a ScreenInfo reports, rereading them on
 * every call and keeping no state. Quick previews choose their screen through
 * quickPreviewFrameReference, which quickPreviewOrigin stacks cards in. History and launcher share
 * mainVisibleFrame. launcherDropOrigin reads no screens and only clamps a dragged origin into the
 * frame it is given.
 */
#include "preview/ClassicOverlayGeometry.h"

#include "platform/ScreenInfo.h"

#include <algorithm>

namespace ClassicOverlayGeometry {

QRectF quickPreviewFrameReference(const ScreenInfo &screens, int panelScreen)
{
    const QList<ScreenDescription> all = screens.screens();
    // Any out-of-range panelScreen, -1 included, counts as no panel screen, so the pointer's
    // screen is tried next.
    int index = panelScreen >= 0 && panelScreen < all.size() ? panelScreen : -1;
    if (index < 0)
        index = screens.screenIndexUnderPointer();
    if (index < 0) {
        const int main = screens.mainScreenIndex();
        // An out-of-range main index falls back to screen 0; with no screens at all the index
        // stays -1 and the zero rectangle is returned.
        index = main >= 0 && main < all.size() ? main : (all.isEmpty() ? -1 : 0);
    }
    return index >= 0 ? all.at(index).visibleFrame : QRectF();
}

QPointF quickPreviewOrigin(const ScreenInfo &screens, int panelScreen, int index)
{
    const QRectF vf = quickPreviewFrameReference(screens, panelScreen);
    // The card's bottom edge is 18 + index × 197 above the frame's bottom.
    const qreal bottom = vf.bottom() - quickPreviewMargin - index * quickPreviewStackStep;
    qreal y = bottom - quickPreviewSize.height();
    // With no screen the frame is empty and no clamping happens, so the card is placed relative to
    // the zero rectangle.
    if (!vf.isEmpty()) {
        // A card the frame has no room for stays 18 below its top, over
        // the cards beneath it (a newer card lies above older ones); index
        // 0 keeps its place.
        const qreal lowest = vf.bottom() - quickPreviewMargin - quickPreviewSize.height();
        // Example: frame 0–800, index 3 gives bottom 191 and y 2, raised to 18; index 0 sits at
        // 593. In a frame under 225 high, lowest lies above top + 18 and min wins, so every card
        // takes index 0's place.
        y = std::min(std::max(y, vf.top() + quickPreviewMargin), lowest);
    }
    return QPointF(vf.left() + quickPreviewMargin, y);
}

QRectF mainVisibleFrame(const ScreenInfo &screens)
{
    const QList<ScreenDescription> all = screens.screens();
    const int main = screens.mainScreenIndex();
    if (main >= 0 && main < all.size())
        return all.at(main).visibleFrame;
    return all.isEmpty() ? QRectF() : all.first().visibleFrame;
}

QPointF historyOrigin(const ScreenInfo &screens, const QSizeF &panelSize)
{
    const QRectF vf = mainVisibleFrame(screens);
    return QPointF(vf.center().x() - panelSize.width() / 2, vf.top() + historyTopDistance);
}

QSizeF historySize(const ScreenInfo &screens, const QSizeF &panelSize)
{
    const QRectF vf = mainVisibleFrame(screens);
    // Without a screen the panel keeps its own size.
    if (vf.isEmpty())
        return panelSize;
    const qreal width = vf.width() - 2 * historyEdgeDistance;
    const qreal height = vf.height() - historyTopDistance - historyEdgeDistance;
    // Example: frame 1000×700, panel 1200×800 gives 952×600; the floor of 1 keeps the size
    // positive in a frame narrower than 48.
    return QSizeF(std::max(std::min(panelSize.width(), width), 1.0),
                  std::max(std::min(panelSize.height(), height), 1.0));
}

QPointF launcherOrigin(const ScreenInfo &screens, const QSizeF &panelSize)
{
    const QRectF vf = mainVisibleFrame(screens);
    return QPointF(vf.center().x() - panelSize.width() / 2,
                   vf.bottom() - launcherBottomDistance - panelSize.height());
}

QPointF launcherDropOrigin(const QPointF &proposed, const QSizeF &panelSize, const QRectF &visibleFrame)
{
    const qreal m = launcherDropMargin;
    // The upper bound is applied last here, so in a narrow frame x may fall left of the frame.
    const qreal x = std::min(std::max(proposed.x(), visibleFrame.left() + m),
                             visibleFrame.right() - panelSize.width() - m);
    // The lower bound is applied last, so the top edge wins in a small frame.
    const qreal y = std::max(std::min(proposed.y(), visibleFrame.bottom() - panelSize.height() - m),
                             visibleFrame.top() + m);
    return QPointF(x, y);
}

} // namespace ClassicOverlayGeometry
