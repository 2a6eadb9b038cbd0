#pragma once

#include <QtGlobal>

// The editor window's pane sizes, all from the root's own width w (the whole
// window content, not the right column), in points.
namespace EditorLayout {

// The inspector sidebar: 23 % of w, at least 224 and at most 310.
qreal sidebarWidth(qreal rootWidth);
// The sidebar in a root that a window manager made narrower than its
// minimum (a tiling one does): as sidebarWidth(), but never so wide that the
// right column gets less than `rightColumnMinimum` (what its bars need to
// show their controls), and 0 where what is left is less than
// `sidebarMinimum` (what the sidebar needs to show its controls whole) or
// nothing at all. From the minimum width up the right column has far more
// than that, and this is sidebarWidth().
qreal sidebarWidth(qreal rootWidth, qreal rightColumnMinimum, qreal sidebarMinimum = 0);
// The top editor bar: 124 from a root 1060 wide, 116 below.
qreal topBarHeight(qreal rootWidth);
constexpr qreal bottomBarHeight = 70;
// The update banner's distance from the root's top edge.
constexpr qreal bannerTopPadding = 14;
// The least room the banner leaves at the root's sides: in a root narrower
// than the banner's content it is only this much narrower than the root.
constexpr qreal bannerSideMargin = 14;

} // namespace EditorLayout
