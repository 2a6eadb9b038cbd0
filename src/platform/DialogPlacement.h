#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a dialog of ours stands over the window it belongs to (its parent's
// window): its frame, title bar and borders included, centred on that
// window's frame, and inside the available area of that window's screen; on
// that screen's scale, sized in its points and no larger than it shows.
//
// Qt centres a dialog's client area instead, and before the window manager
// has decorated it, so the frame stands a title bar's height too high (and a
// border's width to the left). Main thread only.
namespace DialogPlacement {

// The frame of `frameSize` centred on `ownerFrame`, moved (no more than it
// takes) to lie inside `area` where it fits; an empty area is not kept to.
QRect centredFrame(const QSize &frameSize, const QRect &ownerFrame, const QRect &area);

// Gives `dialog` the client geometry whose frame is centred on its owner's
// frame. Before the dialog is mapped its decorations are not known yet: its
// owner's are taken for them, as the same window manager draws both, and it
// is put on its owner's screen (sized anew there when Qt sized it for
// another). A dialog larger than that screen's available area is made as
// large as it. Does nothing for a dialog without a shown owner. Returns
// whether it asked for a new place or size.
//
// A dialog already where it belongs by Qt's account is left alone, unless
// `asking` is always: once it is mapped, Qt's account may be out of date
// (the window manager may have moved it as it framed it, and the news of
// that still be on its way).
enum class Asking { whereItMoves, always };
bool centreOverOwner(QWidget *dialog, Asking asking = Asking::whereItMoves);

} // namespace DialogPlacement
