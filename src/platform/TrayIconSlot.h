#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// The program's icon in the slot an XEmbed tray host gives it, filled at the
// slot's device pixels at every scale.
//
// Qt's icon window asks the host for 22 x 22 points: at scale 2 that is 44 x
// 44 pixels, and a panel 22 pixels high gives it 44 x 22; Qt paints a square
// icon in the middle and the tray's background beside it. At a fractional
// scale the window's size in points is rounded, and the icon is painted at
// that rounded size, blurred. So:
// - once the host has taken the window in, a slot that is not square is
//   asked to become one, as high as the slot is (as wide, on a vertical
//   tray): the window's size hints are written again with that size, in
//   device pixels, which the host reads as it does the first ones (Qt
//   writes them again when it shows the window: they are checked after
//   each showing and each change of size). A host that keeps a size of its
//   own is not asked again while the hints say what it was asked;
// - the window is painted here instead of by Qt: clear, with the icon drawn
//   from its source at the largest square the slot holds, in device pixels,
//   in the middle. (A window Qt gives an opaque background, one that shows
//   the tray's background it reads from the server, Qt still paints.)
//
// One per icon window, made by attach(); it goes with the window. Main
// thread only; it talks to the X server through Qt's connection and does
// nothing on another platform.
class TrayIconSlot : public QObject
{
public:
    // A window the host made smaller than this on either side has no slot
    // yet: it was taken in before its size hints were read.
    static constexpr int smallestSlot = 8;

    // The slot painter of `iconWindow` (made the first time), showing `icon`.
    static TrayIconSlot *attach(QWidget *iconWindow, const QIcon &icon);

    void setIcon(const QIcon &icon);
    // Reads the window's size from the X server, repaints when it changed,
    // and asks the host for a square slot when it has taken the window in
    // at another shape. Called on every resize and by the tray's docking
    // checks.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TrayIconSlot(QWidget *iconWindow);
    void paint();

    QPointer<QWidget> m_window;
    QIcon m_icon;
    // The window's size in device pixels, as last read.
    QSize m_slot;
};
