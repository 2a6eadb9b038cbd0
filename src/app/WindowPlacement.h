#pragma once

#include <QRect>

#include <optional>

class QScreen;
class QWidget;

// Where the program's own top-level windows open: fully inside the available
// area (without panels and docks) of the screen under the pointer.
namespace WindowPlacement {

// The height allowed for a title bar before the window manager has said.
inline constexpr int titleBarGuess = 32;

// The screen under the pointer; the primary screen when the pointer is on
// none (or cannot be read).
QScreen *screenUnderPointer();

// The frame (top-left coordinates, decorations included) a window opens
// with: its own frame when that lies fully inside `area`; otherwise the same
// size, no larger than the area, centred in it.
QRect openingFrame(const QRect &frame, const QRect &area);

// Moves (and if need be shrinks) a window that is about to open so that its
// frame lies inside the available area of the screen under the pointer. A
// window that is on screen already stays where it is. Before a window's
// first mapping its decorations are unknown: a title bar of titleBarGuess
// pixels is allowed for.
void openOnPointerScreen(QWidget *window);

} // namespace WindowPlacement
