#pragma once

#include "platform/ScreenGrabber.h"

#include <QByteArray>
#include <QMutex>
#include <QRect>

#include <memory>

// ScreenGrabber on X11, on a connection to the X server of its own (never
// Qt's, which belongs to the GUI thread), so it may run on any thread,
// several at once. The connection is opened at the first grab and kept, with
// what it learnt once (the pixel format, XFixes), and opened again when the
// server ended it; a grab then waits on the server for the root's size, for
// RandR's monitors when a screen is named, and once for the pixels and the
// pointer, asked for together.
//
// The screen's rectangle comes from RandR: the monitor whose name is the
// screen's name (Qt names its screens after RandR monitors), else the output
// of that name with a CRTC; an empty or unknown name takes the whole root
// window. The pixels come in one GetImage reply that the image then holds
// without a copy. (MIT-SHM was measured too: a fresh shared segment per grab
// made a 2880 x 1800 grab take about 350 ms against 55 ms for GetImage.)
// Root-window pixels carry no pointer: when asked for, the XFixes cursor
// image is drawn over them with its hot spot at the pointer, and what it
// covered is handed over beside the picture.
class XcbScreenGrabber : public ScreenGrabber
{
public:
    // displayName: the X display to open (empty: $DISPLAY).
    explicit XcbScreenGrabber(QByteArray displayName = {});
    ~XcbScreenGrabber() override;

    Result grab(const QString &screenName, bool withCursor) override;

    // The rectangle grab() reads for screenName, in root coordinates; an
    // empty rectangle with error set when the server cannot be asked.
    struct Area
    {
        QRect rect;
        QString error;
    };
    Area screenArea(const QString &screenName) const;

private:
    struct Link;
    // The open connection, opened now when there is none or the server
    // ended it (the grab that met the end failed); null with `error` set
    // when the server cannot be reached.
    std::shared_ptr<Link> link(QString *error) const;

    QByteArray m_displayName;
    mutable QMutex m_linkLock;
    mutable std::shared_ptr<Link> m_link;
};
