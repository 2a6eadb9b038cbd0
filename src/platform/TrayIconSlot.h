#pragma once

#include <QAbstractNativeEventFilter>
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
//   tray): a 48-pixel panel gets a 48-pixel icon, not the 22 Qt asked for.
//   The window's size hints are written again with that size, in device
//   pixels, which the host reads as it does the first ones (Qt writes them
//   again when it shows the window: they are checked after each showing
//   and each change of size). A host that keeps a size of its own is not
//   asked again while the hints say what it was asked;
// - whatever size the host gives the window, Qt is told no more than
//   largestSlot on either side: Qt keeps a picture of the whole window in
//   memory and paints all of it, and a slot of 30000 x 30000 pixels would
//   take gigabytes and keep the program busy painting. The window's part
//   beyond that is left unpainted;
// - the window is painted here instead of by Qt: clear, with the icon drawn
//   from its source at the largest square the slot holds, in device pixels,
//   in the middle. (A window Qt gives an opaque background, one that shows
//   the tray's background it reads from the server, Qt still paints.)
//
// One per icon window, made by attach(); it goes with the window. Main
// thread only; it talks to the X server through Qt's connection and does
// nothing on another platform.
class TrayIconSlot : public QObject, public QAbstractNativeEventFilter
{
public:
    // A window the host made smaller than this on either side has no slot
    // yet: it was taken in before its size hints were read.
    static constexpr int smallestSlot = 8;
    // The most, in device pixels on either side, of a slot the icon is
    // drawn in (and the program keeps a picture of).
    static constexpr int largestSlot = 256;

    // The slot painter of `iconWindow` (made the first time), showing `icon`.
    static TrayIconSlot *attach(QWidget *iconWindow, const QIcon &icon);

    void setIcon(const QIcon &icon);
    // Reads the window's size from the X server, repaints when it changed,
    // and asks the host for a square slot when it has taken the window in
    // at another shape. Called on every resize and by the tray's docking
    // checks.
    void fit();

    // Holds the host's size changes of the window to largestSlot before Qt
    // sees them.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TrayIconSlot(QWidget *iconWindow);
    void paint();

    QPointer<QWidget> m_window;
    QIcon m_icon;
    // The window's size in device pixels, as last read, held to largestSlot.
    QSize m_slot;
};
