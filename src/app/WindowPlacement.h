#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class QScreen;
class QWidget;

// Where the program's own top-level windows open: fully inside the visible
// frame (without panels, docks and bars: QtScreenInfo) of openingScreen().
namespace WindowPlacement {

// The height allowed for a title bar before the window manager has said.
inline constexpr int titleBarGuess = 32;
// The room kept for the borders on the other sides before it has said. Most
// window managers draw a few pixels there (a bottom handle of five, for one).
inline constexpr int borderGuess = 6;

// The visible frame of `screen` (QtScreenInfo) that a window's frame is
// fitted into. On a screen whose scale is not whole, less one point at the
// right and the bottom: the window manager's frame and the window are each
// rounded to whole pixels, and together they can pass the frame by a pixel.
QRect fittingArea(const QScreen *screen);

// The screen a window opens on: that of the program's window that has the
// keyboard (a window opened by a key or a menu of that window shows where
// the user is looking); when none of them has it (the tray), the screen
// under the pointer; the primary screen when the pointer is on none (or
// cannot be read).
QScreen *openingScreen();

// The frame (top-left coordinates, decorations included) a window opens
// with: its own frame when that lies fully inside `area`; otherwise the same
// size, no larger than the area, centred in it.
QRect openingFrame(const QRect &frame, const QRect &area);

// `frame` moved the least distance that brings it inside `area`, shrunk to
// the area first where it is larger. Without an area it stays as it is.
QRect movedInside(const QRect &frame, const QRect &area);

// A frame (with decorations() before the first mapping) that lies against
// the left, right or bottom edge of `area`, moved borderGuess pixels away
// from it where there is room: the borders the window manager adds then stay
// inside too, and the window is not moved again right after it maps.
QRect clearOfBorders(const QRect &frame, const QRect &area);

// The decorations the window manager puts around `window`: those it reported
// for the window while mapped; before that (or once unmapped, when they are
// forgotten) a title bar of titleBarGuess pixels, none for a frameless window.
QMargins decorations(const QWidget *window);
// The decorations `window` had while mapped, read as it hides (from its
// Hide event on): Qt marks a widget hidden before it says so, and
// decorations() then gives the guess. The platform window still holds what
// the window manager reported until the window manager takes its frame away.
QMargins decorationsOnHiding(const QWidget *window);

// Gives `window` the client geometry whose frame (with decorations()) is
// `frame`. The position is given for the client, so no window manager has
// to work out where the frame goes.
void setFrame(QWidget *window, const QRect &frame);

// Moves (and if need be shrinks) a window that is about to open so that its
// frame lies inside the available area of openingScreen(). A
// window that is on screen already stays where it is. Before a window's
// first mapping its decorations are unknown: a title bar of titleBarGuess
// pixels is allowed for.
void openOnOpeningScreen(QWidget *window);

// Call right after showing `window` (or after the screens changed under
// it). The window manager maps, decorates and places it afterwards, and its
// decorations or its own placement can leave the frame partly off screen (a
// title bar above the top edge, a border past a side). The frame is checked
// now and, for the next `durationMs`, on every change of the window's
// geometry: a frame that is not inside the available area of its screen is
// given the frame `inside` returns for it and that area (three times at
// most: a window manager that keeps putting it back wins). The time counts
// from the window's first exposure when it is not mapped yet: on a busy
// machine the window manager places it late.
// With `asked`, the client geometry the program gave a window it returns to
// its old place, a window manager that places it elsewhere meanwhile is
// answered with that geometry again (within the same three tries).
using InsideRule = std::function<QRect(const QRect &frame, const QRect &area)>;
void keepInsideWhileMapping(QWidget *window, InsideRule inside = movedInside, int durationMs = 2000,
                            std::optional<QRect> asked = std::nullopt);

} // namespace WindowPlacement
