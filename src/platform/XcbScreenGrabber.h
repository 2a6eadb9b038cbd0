#pragma once

#include "platform/ScreenGrabber.h"

#include <QByteArray>
#include <QRect>

// ScreenGrabber on X11. Each grab opens its own connection to the X server
// (never Qt's, which belongs to the GUI thread), so it may run on any thread,
// several at once.
//
// The screen's rectangle comes from RandR: the monitor whose name is the
// screen's name (Qt names its screens after RandR monitors), else the output
// of that name with a CRTC; an empty or unknown name takes the whole root
// window. The pixels are read with MIT-SHM when the server shares memory with
// us (a local server: about twice as fast on a full screen), else with a plain
// GetImage. Root-window pixels carry no pointer: when asked for, the XFixes
// cursor image is drawn over them with its hot spot at the pointer.
class XcbScreenGrabber : public ScreenGrabber
{
public:
    enum class Transfer { automatic, sharedMemory, request };

    // displayName: the X display to open (empty: $DISPLAY). transfer chooses
    // how pixels travel: automatic tries shared memory first.
    explicit XcbScreenGrabber(QByteArray displayName = {}, Transfer transfer = Transfer::automatic);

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
    QByteArray m_displayName;
    Transfer m_transfer;
};
