#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

// The monitors of an X screen as RandR describes them: the RandR 1.5
// monitors (what `xrandr --setmonitor` makes, and what Qt makes its screens
// from), else the outputs that drive a CRTC. Names are those Qt gives its
// screens (QScreen::name()); rectangles are device pixels of the root window.
namespace X11Monitors {

struct Monitor
{
    QString name;
    QRect rect;

    friend bool operator==(const Monitor &, const Monitor &) = default;
};

// Blocks on the connection's round trips; empty without RandR.
QList<Monitor> list(xcb_connection_t *c, xcb_window_t root);

// The rectangle of the monitor called name in monitors; empty when none.
QRect rectOf(const QList<Monitor> &monitors, const QString &name);

} // namespace X11Monitors
