#pragma once

#include <QList>
#include <QtGlobal>

class QWidget;

// Keeps the program's tiled windows in their places while a capture is taken.
//
// A tiling window manager lays the other windows out around every window it
// tiles. Unmapping one of ours for a capture makes it tile the others anew:
// the picture would show a layout the user never saw (taken while those
// windows repaint at their new sizes), and our window would come back in
// another place. Such a window stays mapped instead, and a cover lies over
// its frame: a window of our own that no window manager handles
// (override-redirect) and whose background is the root window's
// (ParentRelative). The X server paints it as it maps it, with what a tiled
// desktop shows where no window is: the desktop's background.
//
// Tiled means: the window manager is i3 (it names itself through
// _NET_SUPPORTING_WM_CHECK) and it has not floated the window (i3 marks
// floating windows with I3_FLOATING_WINDOW). Other window managers keep the
// other windows where they are when one unmaps; for them nothing is tiled.
// Main thread only; without an X server nothing is tiled and nothing is
// covered.
class TiledWindowCovers
{
public:
    enum class Placement {
        // The window manager does not tile it (or it is not mapped): hiding
        // it moves nothing else.
        free,
        // Tiled, and on show on the current workspace.
        tiledInView,
        // Tiled, but out of sight (on another workspace, or a tab behind
        // another): it is in no picture, and unmapping it would re-tile
        // where it is.
        tiledOutOfSight,
    };

    TiledWindowCovers() = default;
    // Removes the covers that are still up.
    ~TiledWindowCovers();
    TiledWindowCovers(const TiledWindowCovers &) = delete;
    TiledWindowCovers &operator=(const TiledWindowCovers &) = delete;

    static Placement placement(const QWidget *window);
    // Whether the window manager decides this window's size and place: i3,
    // for a window it has not floated, mapped or about to be. Moving or
    // resizing such a window asks for nothing it grants, and the program's
    // idea of its size would part from the one on screen.
    static bool managerTiles(const QWidget *window);

    // Puts a cover over the frame that holds `window` (the window manager's
    // decorations included) and returns once the X server has drawn it.
    // False when it cannot (no X server, no native window).
    bool cover(const QWidget *window);
    // Takes every cover away.
    void uncover();
    bool isEmpty() const { return m_covers.isEmpty(); }

private:
    QList<quint32> m_covers;
};
