#include "platform/TiledWindowCovers.h"

#include "platform/XcbSupport.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using XcbSupport::Reply;

using XcbSupport::atom;

Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t window, const QByteArray &name,
                                         xcb_atom_t type, quint32 length)
{
    return Reply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(c, name), type, 0, length), nullptr));
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_NONE);
}

// The window manager's name as it gives it on its check window; empty
// without one.
QByteArray windowManagerName(xcb_connection_t *c, xcb_window_t root)
{
    const auto check = property(c, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4)
        return {};
    const xcb_window_t holder = *static_cast<const xcb_window_t *>(xcb_get_property_value(check.get()));
    const auto name = property(c, holder, "_NET_WM_NAME", atom(c, "UTF8_STRING"), 256);
    if (!name || name->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                      xcb_get_property_value_length(name.get()));
}

bool hasState(xcb_connection_t *c, xcb_window_t window, const QByteArray &state)
{
    const auto states = property(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM, 64);
    if (!states || states->format != 32)
        return false;
    const xcb_atom_t wanted = atom(c, state);
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(states.get()));
    for (int i = 0; i < xcb_get_property_value_length(states.get()) / 4; ++i) {
        if (atoms[i] == wanted)
            return true;
    }
    return false;
}

// The root's child that holds `window`: the window manager's frame, or the
// window itself.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_window_t current = window;
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return current;
        current = tree->parent;
    }
}

// The native window of a top-level widget that has one; none otherwise (no
// native window is made here).
xcb_window_t nativeWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return XCB_NONE;
    const QWindow *handle = window->windowHandle();
    return handle && handle->handle() ? xcb_window_t(handle->winId()) : xcb_window_t(XCB_NONE);
}

} // namespace

TiledWindowCovers::~TiledWindowCovers()
{
    uncover();
}

TiledWindowCovers::Placement TiledWindowCovers::placement(const QWidget *window)
{
    if (!managerTiles(window))
        return Placement::free;
    xcb_connection_t *c = XcbSupport::qtConnection();
    const xcb_window_t id = nativeWindow(window);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!attributes || attributes->map_state == XCB_MAP_STATE_UNMAPPED)
        return Placement::free;
    // i3 unmaps the frames of other workspaces and keeps the tabs behind the
    // front one mapped but marks them hidden.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || hasState(c, id, "_NET_WM_STATE_HIDDEN"))
        return Placement::tiledOutOfSight;
    return Placement::tiledInView;
}

bool TiledWindowCovers::managerTiles(const QWidget *window)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    const xcb_window_t id = nativeWindow(window);
    if (!c || id == XCB_NONE)
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!attributes || attributes->override_redirect)
        return false;
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_NONE || windowManagerName(c, root) != "i3")
        return false;
    const auto floating = property(c, id, "I3_FLOATING_WINDOW", XCB_ATOM_CARDINAL, 1);
    return !floating || floating->type == XCB_ATOM_NONE;
}

bool TiledWindowCovers::cover(const QWidget *window)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    const xcb_window_t id = nativeWindow(window);
    if (!c || id == XCB_NONE)
        return false;
    const xcb_window_t frame = topLevelOf(c, id);
    if (frame == XCB_NONE)
        return false;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    if (!geometry)
        return false;
    // The frame's border belongs to it too.
    const quint16 border = geometry->border_width;
    const xcb_window_t cover = xcb_generate_id(c);
    // ParentRelative: the root's own background (its pixmap or its pixel),
    // lined up with the root, as on the bare desktop. Unmanaged, the window
    // maps at once, above every other window.
    const quint32 values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, geometry->root, geometry->x, geometry->y,
                      quint16(geometry->width + 2 * border), quint16(geometry->height + 2 * border), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, cover);
    m_covers.append(cover);
    // The server paints a window's background as it maps it: once this
    // round trip is answered, the cover is on screen for any other client
    // (the grabber has a connection of its own).
    Reply<xcb_get_input_focus_reply_t> done(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

void TiledWindowCovers::uncover()
{
    if (m_covers.isEmpty())
        return;
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (c) {
        for (const quint32 cover : std::as_const(m_covers))
            xcb_destroy_window(c, cover);
        xcb_flush(c);
    }
    m_covers.clear();
}
