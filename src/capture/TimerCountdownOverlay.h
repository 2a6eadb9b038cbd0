#pragma once

#include <QObject>

// The countdown badge of a timed capture, as the capture store drives it:
// built with the first number, shown, updated once a second, closed. Closing
// hides the panel; the object lives on until its owner deletes it. Main thread.
class TimerCountdownOverlay : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Puts the badge in the middle of the main screen's available area and
    // shows it without taking the focus.
    virtual void show() = 0;
    // Sets the number shown; never shows, moves or raises the panel.
    virtual void update(int count) = 0;
    virtual void close() = 0;
};
