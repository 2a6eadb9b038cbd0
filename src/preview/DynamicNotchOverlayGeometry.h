#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

class ScreenInfo;

// Sizes of the notch panels, the choice of screen, the notch test and the
// frame of a panel hanging from the top edge of a screen.
//
// Screens are indexes into ScreenInfo::screens() (-1: none); frames are in
// Qt's global top-left coordinates. A screen "has a notch" when it declares a
// top inset (ScreenDescription::safeAreaTop > 0); the notch stands in as the
// top centre of the screen's full frame, over the desktop's top panel.
//
// Use: a controller fixes its style with screenHasNotch(screens) when it is
// built, and places its panel with frame(screens, size, index, preferred,
// step) each time it shows it, passing the screen its panel is on
// (panelScreen(), -1 before the first show).
namespace DynamicNotchOverlayGeometry {

inline const QSizeF hiddenSize{126, 8};            // the thin pill
inline const QSizeF collapsedSize{218, 38};        // every notch panel's size at creation
inline const QSizeF quickPreviewSize{500, 212};    // notch quick preview and shelf
inline const QSizeF historyCarouselSize{620, 168}; // notch capture history
inline constexpr qreal stackGap = 10;
inline constexpr qreal topDistance = 0;
// Stack step of the notch quick previews: their height plus the gap.
inline constexpr qreal quickPreviewStackStep = 222;

// The preferred screen when it is one; else the first screen, in system order,
// whose frame contains the pointer (half-open test: a point on the right or
// top edge lies outside); else the main screen; else the first; else -1.
int targetScreen(const ScreenInfo &screens, int preferredScreen = -1);

// Whether the target screen for the preference declares a camera housing.
// False with no screen.
bool screenHasNotch(const ScreenInfo &screens, int preferredScreen = -1);

// A panel of size hanging from the top centre of the target screen's full
// frame, index steps below the top (step: the panel's height plus the gap
// when none is given), but never past the screen's bottom edge. With no
// screen, relative to the zero rectangle.
QRectF frame(const ScreenInfo &screens, const QSizeF &size, int index = 0, int preferredScreen = -1,
             std::optional<qreal> stackStep = std::nullopt);

// min(max(width × 0.1, 38), 64): how far the notch body stands in from each
// side of a panel of that width.
qreal expandedBodyInset(qreal width);
// width - 2 × inset: 500 gives 400, 620 gives 496.
qreal expandedBodyWidth(qreal width);

// The screen a panel lies on, as the window system reports it: the screen
// whose frame shares the most area with the panel's frame; -1 for a panel
// never shown (Qt always names a screen, even then) or lying off every screen.
int panelScreen(const ScreenInfo &screens, const QRectF &panelFrame, bool hasBeenShown);

} // namespace DynamicNotchOverlayGeometry
