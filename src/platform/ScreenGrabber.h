#pragma once

#include "platform/UnderPointer.h"

#include <QImage>
#include <QString>

// A still of one screen, read from the display server. Called on a worker
// thread; an implementation keeps its own display connection.
class ScreenGrabber
{
public:
    virtual ~ScreenGrabber() = default;

    struct Result
    {
        QImage image;  // null => error says why
        QString error;
        // When the pointer was drawn over part of `image`: what it covered
        // there, for reading the text under it. Empty otherwise.
        UnderPointer underPointer;
    };

    // The screen named screenName (QScreen::name(); empty or unknown = the
    // whole root window), in device pixels, with the pointer drawn at its hot
    // spot when withCursor.
    virtual Result grab(const QString &screenName, bool withCursor) = 0;
};
