/*
 * Reads the desktop layout from Qt's X connection: the root window's current size, the RandR
 * monitors, and the struts of windows that reserve a screen edge. read and pointer both start from
 * the screen that DISPLAY names, and both give nullopt without a connection or without that
 * screen. Struts are gathered only when the window manager publishes no usable _NET_WORKAREA.
 * Requests for many windows are sent before any reply is read, so one stage costs one round trip
 * rather than one per window.
 */
#include "platform/X11ScreenLayout.h"

#include "platform/XcbSupport.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace X11ScreenLayout {

namespace {

using XcbSupport::Reply;

// The screen DISPLAY names (the one Qt's connection works on).
xcb_screen_t *defaultScreen(xcb_connection_t *c)
{
    char *host = nullptr;
    int display = 0;
    int number = 0;
    // With a null name, xcb_parse_display reads DISPLAY; if that fails, screen 0 is used. For
    // example, ":0.1" gives number 1, so the loop below skips one screen.
    if (!xcb_parse_display(nullptr, &host, &display, &number))
        number = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    // A screen number beyond the server's screens runs the iterator out, giving nullptr.
    return it.rem ? it.data : nullptr;
}

QList<quint32> cardinals(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // Only 32-bit CARDINAL data is accepted; a missing property or any other type or format gives
    // an empty list.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32)
        return {};
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The length is in bytes. For example, 48 bytes hold 12 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<quint32>(data, data + count);
}

// The root's children and their children: the windows themselves and,
// under a reparenting window manager, the frames it holds them in.
QList<xcb_window_t> topTwoLevels(xcb_connection_t *c, xcb_window_t root)
{
    auto children = [c](xcb_query_tree_cookie_t cookie) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
        // A window destroyed between the two queries gives no tree, and so contributes no
        // children.
        if (!tree)
            return QList<xcb_window_t>();
        const xcb_window_t *list = xcb_query_tree_children(tree.get());
        return QList<xcb_window_t>(list, list + xcb_query_tree_children_length(tree.get()));
    };
    const QList<xcb_window_t> top = children(xcb_query_tree(c, root));
    // Every second-level query is sent before any reply is read. Windows deeper than two levels
    // are not visited.
    QList<xcb_query_tree_cookie_t> cookies;
    for (xcb_window_t window : top)
        cookies.append(xcb_query_tree(c, window));
    QList<xcb_window_t> all = top;
    for (const xcb_query_tree_cookie_t &cookie : cookies)
        all += children(cookie);
    return all;
}

std::optional<QList<ScreenStrut>> struts(xcb_connection_t *c, xcb_window_t root, const QSize &rootSize)
{
    const xcb_atom_t workArea = XcbSupport::atom(c, "_NET_WORKAREA", true);
    // Four cardinals are one desktop's x, y, width and height. When they are there, Qt already
    // covers the reserved edges, so nullopt tells the caller to skip struts.
    if (workArea != XCB_ATOM_NONE
        && cardinals(c, xcb_get_property(c, 0, root, workArea, XCB_ATOM_CARDINAL, 0, 4)).size() >= 4)
        return std::nullopt;
    const xcb_atom_t partial = XcbSupport::atom(c, "_NET_WM_STRUT_PARTIAL", true);
    const xcb_atom_t plain = XcbSupport::atom(c, "_NET_WM_STRUT", true);
    QList<ScreenStrut> result;
    // An empty list, unlike nullopt, still tells the caller that struts were looked for and none
    // were found.
    if (partial == XCB_ATOM_NONE && plain == XCB_ATOM_NONE)
        return result; // no client ever set one

    struct Candidate
    {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t plain;
    };
    QList<Candidate> candidates;
    for (xcb_window_t window : topTwoLevels(c, root)) {
        // Three requests per window go out at once: the partial strut asks for up to 12 values,
        // the plain one for 4.
        candidates.append({window, xcb_get_window_attributes(c, window),
                           xcb_get_property(c, 0, window, partial, XCB_ATOM_CARDINAL, 0, 12),
                           xcb_get_property(c, 0, window, plain, XCB_ATOM_CARDINAL, 0, 4)});
    }
    struct Reserving
    {
        QList<quint32> values;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
    };
    QList<Reserving> reserving;
    for (const Candidate &candidate : candidates) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, candidate.attributes, nullptr));
        QList<quint32> values = cardinals(c, candidate.partial);
        const QList<quint32> plainValues = cardinals(c, candidate.plain);
        // A strut counts while its window is on screen.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The 12-value partial form is preferred. The plain form is used when the partial one is
        // absent or has any other length.
        if (values.size() != 12)
            values = plainValues;
        if (values.size() != 12 && values.size() != 4)
            continue;
        // Geometry and position are requested for all reserving windows before either is read.
        reserving.append({values, xcb_get_geometry(c, candidate.window),
                          xcb_translate_coordinates(c, candidate.window, root, 0, 0)});
    }
    for (const Reserving &window : reserving) {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, window.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(c, window.position, nullptr));
        // If either reply fails, fromProperty gets an empty rectangle.
        const QRect rect = geometry && position
            ? QRect(position->dst_x, position->dst_y, geometry->width, geometry->height)
            : QRect();
        result += ScreenStrut::fromProperty(window.values, rootSize, rect);
    }
    return result;
}

} // namespace

std::optional<Snapshot> read()
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    xcb_screen_t *screen = c ? defaultScreen(c) : nullptr;
    if (!screen)
        return std::nullopt;
    Snapshot snapshot;
    // The root's size now: RandR may have changed it since the connection
    // was made.
    Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(c, xcb_get_geometry(c, screen->root), nullptr));
    // If the geometry query fails, the size from the connection setup is used, which may be out of
    // date.
    snapshot.root = root ? QSize(root->width, root->height) : QSize(screen->width_in_pixels, screen->height_in_pixels);
    snapshot.monitors = X11Monitors::list(c, screen->root);
    // Struts are read after the root size because they are measured against it.
    snapshot.struts = struts(c, screen->root, snapshot.root);
    return snapshot;
}

std::optional<QPoint> pointer()
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    xcb_screen_t *screen = c ? defaultScreen(c) : nullptr;
    if (!screen)
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
    // same_screen is false when the pointer is on another screen of the display, where coordinates
    // on this root would mean nothing.
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}

} // namespace X11ScreenLayout
