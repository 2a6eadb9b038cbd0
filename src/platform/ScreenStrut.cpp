/*
 * Turns one window's EWMH strut property into strips reserved along the root window's edges, and
 * works out how much of a monitor those strips leave free. fromProperty reads each edge's depth
 * and span, and strip turns that into a rectangle clipped to the root window. freeArea then moves
 * each monitor edge inward, past every strip or window that stands on that monitor.
 */
#include "platform/ScreenStrut.h"

#include <algorithm>

namespace {

// Values of an edge: its depth, and the first and last pixel along it.
struct EdgeValues
{
    ScreenStrut::Edge edge;
    qint64 depth;
    qint64 first;
    qint64 last;
};

QRect strip(const EdgeValues &v, const QSize &root)
{
    const qint64 w = root.width();
    const qint64 h = root.height();
    // The depth is capped at the root window's width or height, so a left depth of 5000 on a
    // 1920-wide root covers columns 0..1919.
    const qint64 depth = std::min<qint64>(v.depth, v.edge == ScreenStrut::Edge::left || v.edge == ScreenStrut::Edge::right ? w : h);
    auto rect = [](qint64 left, qint64 top, qint64 right, qint64 bottom) {
        // Corner points are inclusive, so rect(0, 0, 29, 1079) is 30 pixels wide.
        return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
    };
    switch (v.edge) {
    case ScreenStrut::Edge::left:
        return rect(0, v.first, depth - 1, v.last);
    case ScreenStrut::Edge::right:
        return rect(w - depth, v.first, w - 1, v.last);
    case ScreenStrut::Edge::top:
        return rect(v.first, 0, v.last, depth - 1);
    case ScreenStrut::Edge::bottom:
        return rect(v.first, h - depth, v.last, h - 1);
    }
    return {};
}

} // namespace

QList<ScreenStrut> ScreenStrut::fromProperty(const QList<quint32> &values, const QSize &root, const QRect &window)
{
    if (values.size() != 4 && values.size() != 12)
        return {};
    const bool partial = values.size() == 12;
    // With the 4-value form, the left and right edges span every row and the top and bottom edges
    // span every column.
    const qint64 lastRow = root.height() - 1;
    const qint64 lastColumn = root.width() - 1;
    const EdgeValues edges[] = {
        {Edge::left, values.at(0), partial ? values.at(4) : 0, partial ? values.at(5) : lastRow},
        {Edge::right, values.at(1), partial ? values.at(6) : 0, partial ? values.at(7) : lastRow},
        {Edge::top, values.at(2), partial ? values.at(8) : 0, partial ? values.at(9) : lastColumn},
        {Edge::bottom, values.at(3), partial ? values.at(10) : 0, partial ? values.at(11) : lastColumn},
    };
    QList<ScreenStrut> struts;
    for (const EdgeValues &v : edges) {
        // A zero depth or a reversed span reserves nothing.
        if (v.depth == 0 || v.last < v.first)
            continue;
        const QRect reserved = strip(v, root);
        // The strip is empty when the root window has no size across that edge.
        if (reserved.isEmpty())
            continue;
        struts.append(ScreenStrut{v.edge, reserved, window});
    }
    return struts;
}

QRect ScreenStrut::freeArea(const QRect &monitor, const QList<ScreenStrut> &struts)
{
    QRect free = monitor;
    for (const ScreenStrut &strut : struts) {
        const bool windowOnMonitor = strut.window.intersects(monitor);
        // A strut counts on this monitor when its window overlaps it, or when its window is
        // unknown and its strip overlaps it.
        if (!windowOnMonitor && !(strut.window.isEmpty() && strut.reserved.intersects(monitor)))
            continue;
        // The strip and the window each push the edge, and max/min keeps whichever reaches
        // further. For a 1920x1080 monitor at the origin, a bottom window covering rows 1050..1079
        // moves the bottom edge to 1049.
        for (const QRect &taken : {strut.reserved & monitor, windowOnMonitor ? strut.window & monitor : QRect()}) {
            if (taken.isEmpty())
                continue;
            switch (strut.edge) {
            case Edge::left:
                free.setLeft(std::max(free.left(), taken.right() + 1));
                break;
            case Edge::right:
                free.setRight(std::min(free.right(), taken.left() - 1));
                break;
            case Edge::top:
                free.setTop(std::max(free.top(), taken.bottom() + 1));
                break;
            case Edge::bottom:
                free.setBottom(std::min(free.bottom(), taken.top() - 1));
                break;
            }
        }
    }
    return free.isEmpty() ? monitor : free;
}
