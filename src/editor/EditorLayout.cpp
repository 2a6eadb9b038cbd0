/*
 * Computes the editor's pane sizes from the root width, clamping the sidebar and shrinking or
 * dropping it when the root is too narrow.
 */
#include "editor/EditorLayout.h"

#include <algorithm>

namespace EditorLayout {

qreal sidebarWidth(qreal rootWidth)
{
    return std::min(std::max(0.23 * rootWidth, qreal(224)), qreal(310));
}

qreal sidebarWidth(qreal rootWidth, qreal rightColumnMinimum, qreal sidebarMinimum)
{
    // For example, a root 800 wide with a right-column minimum of 700 gives min(224, 100) = 100,
    // and 0 if the sidebar minimum exceeds 100.
    const qreal width = std::max(std::min(sidebarWidth(rootWidth), rootWidth - rightColumnMinimum), qreal(0));
    return width < sidebarMinimum ? 0 : width;
}

qreal topBarHeight(qreal rootWidth)
{
    return rootWidth >= 1060 ? 124 : 116;
}

} // namespace EditorLayout
