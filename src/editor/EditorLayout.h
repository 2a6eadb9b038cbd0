#pragma once

#include <QtGlobal>

// The editor window's pane sizes, all from the root's own width w (the whole
// window content, not the right column), in points.
namespace EditorLayout {

// The inspector sidebar: 23 % of w, at least 224 and at most 310.
qreal sidebarWidth(qreal rootWidth);
// The top editor bar: 124 from a root 1060 wide, 116 below.
qreal topBarHeight(qreal rootWidth);
constexpr qreal bottomBarHeight = 70;
// The update banner's distance from the root's top edge.
constexpr qreal bannerTopPadding = 14;

} // namespace EditorLayout
