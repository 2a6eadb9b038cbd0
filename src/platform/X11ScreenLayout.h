#pragma once

#include "platform/ScreenStrut.h"
#include "platform/X11Monitors.h"

#include <QList>
#include <QPoint>
#include <QSize>

#include <optional>

// What the X server says about the layout of the desktop, read on the
// program's own display connection (Qt's), in device pixels of the root
// window. Nothing on any other platform. Each call makes a few round trips
// to the server.
namespace X11ScreenLayout {

struct Snapshot
{
    QSize root;
    QList<X11Monitors::Monitor> monitors;
    // The struts of the windows on the desktop that reserve an edge (docks,
    // bars); none when the window manager publishes its work area
    // (_NET_WORKAREA), which Qt already reads into its available geometry.
    std::optional<QList<ScreenStrut>> struts;
};

std::optional<Snapshot> read();

// Where the pointer is on the root window.
std::optional<QPoint> pointer();

} // namespace X11ScreenLayout
