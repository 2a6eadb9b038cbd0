#pragma once

#include <QRect>
#include <QString>

namespace testsupport {

// RandR monitors on the one screen of a test's own X server (Xvfb), made and
// removed with xrandr as a user's desktop sees monitors come and go. Each
// returns whether xrandr did what it was asked.
//
// The first monitor named takes the screen's output over; the others are
// monitors of their own.
bool setMonitor(const QString &name, const QRect &rect, bool takesOutput);
bool deleteMonitor(const QString &name);

// Moves the pointer to a device pixel of the screen (xdotool), as the user
// moves it onto a monitor; whether it went.
bool pointAt(QPoint device);

// "x,y wxh", for messages.
QString shown(const QRect &r);

} // namespace testsupport
