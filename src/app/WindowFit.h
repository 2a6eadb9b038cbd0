#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QScreen;
class QWidget;

// Keeps one of the program's ordinary windows (the editor, Settings, a
// dialog) to what its screen can show.
//
// - The minimum size the window asks for yields to the visible frame of its
//   screen, decorations included: the window can always be made as small as
//   that frame, and the window manager is never told a larger minimum. Where
//   there is room, the window keeps the minimum it asks for.
// - A window that comes onto a screen of another scale (dragged across, or
//   its monitor went away) keeps its size in points: the window system
//   leaves it the same pixels, which are twice the points from scale 2 to 1
//   and half from 1 to 2. The size is fitted to the new screen's visible
//   frame and the window moved the least that brings it inside. Its size
//   hints (minimum, maximum) are given anew in the new screen's pixels.
//
// Maximised, full-screen and minimised windows, and those a tiling window
// manager tiles, keep what the window manager gives them. Main thread only.
class WindowFit : public QObject
{
    Q_OBJECT

public:
    // The fit of `window`, made on the first call (it belongs to the window).
    static WindowFit *of(QWidget *window);

    // Bounds the window's minimum by the room on `screen` (the window's own
    // screen when null): the minimum it asks for where that fits, no larger
    // than the visible frame less the decorations otherwise.
    void fitMinimum(QScreen *screen = nullptr);

    // The minimum a window that asks for `wanted` is given where `room`
    // (the visible frame less the decorations) is what its screen shows.
    static QSize minimumFor(const QSize &wanted, const QSize &room);
    // The client size a window that had `size` in points is given in
    // `room`, within its minimum and maximum.
    static QSize sizeFor(const QSize &size, const QSize &room, const QSize &minimum, const QSize &maximum);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowFit(QWidget *window);
    void screenChanged();
    void refit();
    // What the window's screen shows of it: its visible frame less the
    // window's decorations.
    QSize roomOn(QScreen *screen) const;

    QPointer<QWidget> m_window;
    // The minimum the window asks for of itself.
    QSize m_wanted;
    // The window's size in points, as the user last had it on a screen of
    // scale m_ratio.
    QSize m_size;
    qreal m_ratio = 1;
    // A change of screen is being answered: sizes the window system gives
    // meanwhile are not the user's.
    bool m_pending = false;
    // The window's minimum is the one given here, not its own.
    bool m_bounded = false;
    QPointer<QScreen> m_screen;
};
