#pragma once
#include <QImage>
#include <QString>
class ScreenGrabber {            // called on a worker thread
public:
    virtual ~ScreenGrabber() = default;
    struct Result { QImage image; QString error; };   // null image => error says why
    // The screen named screenName (QScreen::name(); empty or unknown = the whole root window), in device pixels,
    // with the pointer drawn at its hot spot when withCursor.
    virtual Result grab(const QString &screenName, bool withCursor) = 0;
};
