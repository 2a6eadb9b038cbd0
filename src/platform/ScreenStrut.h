#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Room a dock or bar keeps for itself along one edge of the desktop (its
// EWMH strut), in device pixels of the X root window.
//
// A strut is read as two rectangles: the strip it reserves as EWMH defines
// it (measured from the edge of the whole root window), and the rectangle
// its window covers. Bars on a monitor shorter or narrower than the root
// window measure their strut from that monitor's edge instead (i3bar does),
// which as EWMH reads it reserves nothing on that monitor; the window's own
// rectangle then still takes the edge it stands on.
struct ScreenStrut
{
    enum class Edge { left, right, top, bottom };

    Edge edge = Edge::bottom;
    QRect reserved; // the strip EWMH reserves
    QRect window;   // where the window that reserves it stands; empty when unknown

    friend bool operator==(const ScreenStrut &, const ScreenStrut &) = default;

    // The struts of one window from its _NET_WM_STRUT_PARTIAL (12 values)
    // or _NET_WM_STRUT (4 values: each edge reserved along its whole
    // length); root is the root window's size. Nothing for other lengths or
    // for edges that reserve 0.
    static QList<ScreenStrut> fromProperty(const QList<quint32> &values, const QSize &root, const QRect &window);

    // What is left of monitor once every strut on it has taken its edge: a
    // strut lies on the monitors its window overlaps (those its strip
    // overlaps when its window is unknown), and takes the edge up to the far
    // side of its strip or its window, whichever reaches further. A monitor
    // the struts would leave nothing of is returned whole.
    static QRect freeArea(const QRect &monitor, const QList<ScreenStrut> &struts);
};
