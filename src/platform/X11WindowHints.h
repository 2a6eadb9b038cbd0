#pragma once

#include <QRegion>
#include <QStringList>

#include <optional>

class QWindow;

// What the floating panels tell the X server and the window manager about
// themselves, beyond what Qt's window flags say. On any other platform (the
// offscreen one of the tests) every call does nothing and returns false.
//
// Use: call addNetWmStates() after the native window exists (winId()) and
// before it is first mapped: Qt merges the states it finds there with its own
// when it maps the window; requestNetWmStates() right after each mapping.
// setNetWmDesktop() before each mapping and again right after it. setInputShape() and setBoundingShape() may be called at any
// time.
namespace X11WindowHints {

// True when the program runs on an X server.
bool available();

// Adds EWMH states ("_NET_WM_STATE_STICKY", ...) to the window's
// _NET_WM_STATE property, keeping those already set.
bool addNetWmStates(QWindow *window, const QStringList &states);

// Asks the window manager to add the EWMH states to a window it manages (the
// _NET_WM_STATE message to the root window). Sent right after a map, it also
// covers the case where the window manager was still withdrawing the window
// from its previous showing and dropped the property set before the map;
// for a window nobody manages it does nothing.
bool requestNetWmStates(QWindow *window, const QStringList &states);

// The desktop number that stands for every desktop in _NET_WM_DESKTOP.
inline constexpr quint32 allDesktops = 0xFFFFFFFF;

// Puts the window on `desktop` (allDesktops: on every one) through EWMH
// _NET_WM_DESKTOP: the property, which a window manager reads as it maps a
// withdrawn window, and the message to the root window that moves a managed
// one. Window managers that ignore the sticky state alone (openbox) follow
// this.
bool setNetWmDesktop(QWindow *window, quint32 desktop);

// Sets the region of the window that takes pointer input (the X SHAPE input
// region), in device-independent pixels of the window; drawing is not
// clipped. Outside it, clicks fall through to what lies behind. An empty
// optional restores the whole window.
bool setInputShape(QWindow *window, const std::optional<QRegion> &region);

// Sets the window's visible shape (the X SHAPE bounding region), in
// device-independent pixels of the window: nothing outside it is drawn or
// takes pointer input. An empty region hides the whole window; an empty
// optional restores the plain rectangle.
bool setBoundingShape(QWindow *window, const std::optional<QRegion> &region);

// Puts `window`, which the window manager does not manage (override-
// redirect), directly below the window manager's frame of `reference` (or
// `reference` itself where it has none). Only the X server stacks such a
// window: it stays above the frames the window manager raises later.
bool stackBelow(QWindow *window, QWindow *reference);

// The screen's manager selection "<prefix>S<n>" ("_NET_WM_CM_",
// "_NET_SYSTEM_TRAY_"; n: the screen DISPLAY names), as an X atom; 0 when
// there is no X server or the atom cannot be made.
quint32 screenSelection(const QByteArray &prefix);

// Whether some client owns `selection` (from screenSelection()).
bool selectionOwned(quint32 selection);

} // namespace X11WindowHints
