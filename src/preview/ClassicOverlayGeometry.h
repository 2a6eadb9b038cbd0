#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class ScreenInfo;

// Where the classic (notch-less) overlays sit, in Qt's global top-left
// coordinates. Each overlay keeps its own choice of screen: they differ on
// purpose and must not be unified.
//
// Use: the quick-preview controller places card i at quickPreviewOrigin(),
// the history overlay at historyOrigin(), the launcher at launcherOrigin()
// and, after a drag, at launcherDropOrigin(). Origins and sizes are those of
// a panel's frame, the panel as drawn (OverlayPanel::frame()), not of its
// window. Screens are indexes into ScreenInfo::screens(); -1 means none.
namespace ClassicOverlayGeometry {

inline constexpr qreal quickPreviewMargin = 18;
inline const QSizeF quickPreviewSize{356, 189};
inline constexpr qreal quickPreviewGap = 8;
inline constexpr qreal quickPreviewStackStep = 197; // height plus gap
inline constexpr qreal historyTopDistance = 76;
// Kept clear below and beside a history panel that its screen shows smaller.
inline constexpr qreal historyEdgeDistance = 24;
inline constexpr qreal launcherBottomDistance = 34;
inline constexpr qreal launcherDropMargin = 12;

// The quick previews' reference: the visible frame of the panel's screen;
// without one, of the first screen containing the pointer (half-open test);
// else of the main screen; else of the first; else the zero rectangle.
QRectF quickPreviewFrameReference(const ScreenInfo &screens, int panelScreen);
// Card index sits 18 from the left and bottom of the visible frame, each
// later index one step higher: the newest preview on top of the stack. In a
// frame too low for the whole stack, the cards that do not fit stand 18
// below its top, over those beneath them, so that every card stays inside
// its screen.
QPointF quickPreviewOrigin(const ScreenInfo &screens, int panelScreen, int index);

// The visible frame of the main screen, else of the first screen, else the
// zero rectangle (history and launcher).
QRectF mainVisibleFrame(const ScreenInfo &screens);
// Centred horizontally, its top edge 76 below the top of the main screen's
// visible frame.
QPointF historyOrigin(const ScreenInfo &screens, const QSizeF &panelSize);
// The history panel's size: `panelSize`, made smaller where the main
// screen's visible frame shows less, keeping 24 clear beside it and below
// it (under the 76 above it).
QSizeF historySize(const ScreenInfo &screens, const QSizeF &panelSize);
// Centred horizontally, its bottom edge 34 above the bottom of the main
// screen's visible frame.
QPointF launcherOrigin(const ScreenInfo &screens, const QSizeF &panelSize);
// A proposed origin moved at least 12 inside visibleFrame. In a frame too
// small for that, the panel's right edge stays 12 inside the frame's right
// side and its top edge 12 below the frame's top (the bounds applied last).
QPointF launcherDropOrigin(const QPointF &proposed, const QSizeF &panelSize, const QRectF &visibleFrame);

} // namespace ClassicOverlayGeometry
