/*
 * Opens its own xcb connection to the X server that a test runs against. It reads window-manager
 * properties from the root window, creates and maps windows that it destroys again, queries their
 * geometry, pixels, stacking and focus, and switches desktops. Steps that the server or the window
 * manager finish later are followed by until, which polls a condition every 20 ms for up to
 * VELMORAX_TEST_WAIT_MS. Each xcb reply is released with std::free once it has been read.
 */
#include "support/X11Desktop.h"

#include "support/GenerousWaits.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>

X11Desktop::X11Desktop() : m_c(xcb_connect(nullptr, nullptr))
{
    // Only the root of the first screen is used.
    if (connected())
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
}

X11Desktop::~X11Desktop()
{
    // Own windows are destroyed before the connection closes.
    for (xcb_window_t window : std::as_const(m_own))
        xcb_destroy_window(m_c, window);
    xcb_disconnect(m_c);
}

bool X11Desktop::until(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
    // The condition is checked before the deadline, so one already true returns at once without
    // sleeping.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool X11Desktop::connected() const
{
    return xcb_connection_has_error(m_c) == 0;
}

xcb_atom_t X11Desktop::atom(const QByteArray &name)
{
    // With only_if_exists 0 the server creates the atom if it is missing; a failed request gives
    // XCB_ATOM_NONE.
    auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

QList<quint32> X11Desktop::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    QList<quint32> values;
    // The length is counted in 4-byte units, so up to 1024 values are read.
    auto *reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, property, type, 0, 1024), nullptr);
    // A missing property, another type or another format gives an empty list. The value length is
    // in bytes, hence the division by 4.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

QString X11Desktop::windowManager()
{
    // Under EWMH, _NET_SUPPORTING_WM_CHECK names a window whose _NET_WM_NAME holds the manager's
    // name. With no such window the result is empty; a manager without a name gives "unnamed".
    const QList<quint32> check = cardinals(m_root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.isEmpty())
        return QString();
    auto *reply = xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, check.first(), atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256), nullptr);
    QString name;
    if (reply && reply->format == 8)
        name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name.isEmpty() ? QStringLiteral("unnamed") : name;
}

bool X11Desktop::windowManagerSupports(const QByteArray &name)
{
    return cardinals(m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(atom(name));
}

xcb_window_t X11Desktop::mapOwnWindow(const QRect &rect)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    const xcb_window_t window = xcb_generate_id(m_c);
    // The window has no border, takes its parent's depth and uses the root visual; the rectangle
    // is cut to X's 16-bit fields.
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // It is recorded before mapping, so the destructor removes it even if it never becomes
    // viewable.
    m_own.append(window);
    xcb_map_window(m_c, window);
    xcb_flush(m_c);
    // XCB_NONE means the window did not become viewable in time.
    return until([&] { return isViewable(window); }) ? window : xcb_window_t(XCB_NONE);
}

xcb_window_t X11Desktop::focusOwnWindow()
{
    const xcb_window_t window = mapOwnWindow();
    if (window == XCB_NONE)
        return XCB_NONE;
    // If the window goes away, focus reverts to whatever the pointer is over.
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_c);
    return until([&] { return focus() == window; }) ? window : xcb_window_t(XCB_NONE);
}

xcb_window_t X11Desktop::focus()
{
    auto *reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
    const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    return window;
}

bool X11Desktop::isViewable(xcb_window_t window)
{
    auto *reply = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool X11Desktop::overrideRedirect(xcb_window_t window)
{
    auto *reply = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
    const bool result = reply && reply->override_redirect;
    std::free(reply);
    return result;
}

QRect X11Desktop::rootGeometry(xcb_window_t window)
{
    auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
    // Translating to root coordinates gives the screen position even when a window manager has
    // reparented the window into a frame.
    auto *origin = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
    QRect rect;
    if (geometry && origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return rect;
}

QImage X11Desktop::rootPixels(const QRect &rect)
{
    auto *reply = xcb_get_image_reply(m_c,
                                      xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(rect.x()),
                                                    qint16(rect.y()), quint16(rect.width()), quint16(rect.height()),
                                                    ~0u),
                                      nullptr);
    if (!reply)
        return {};
    QImage image;
    // Four bytes per pixel are expected, so a 10×10 area needs 400 bytes; a shorter reply gives a
    // null image. copy() is needed because the reply's memory is freed next.
    if (xcb_get_image_data_length(reply) >= rect.width() * rect.height() * 4) {
        image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4,
                       QImage::Format_RGB32)
                    .copy();
    }
    std::free(reply);
    return image;
}

xcb_window_t X11Desktop::topLevelOf(xcb_window_t window)
{
    // Climbs parents until it reaches the child of the root, which is the frame a window manager
    // may have put around the window.
    while (window != XCB_NONE) {
        auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == m_root)
            return window;
        window = parent;
    }
    return XCB_NONE;
}

QList<xcb_window_t> X11Desktop::stacking()
{
    QList<xcb_window_t> children;
    auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    if (tree) {
        const xcb_window_t *data = xcb_query_tree_children(tree);
        // The X server lists children from bottom to top of the stack.
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            children.append(data[i]);
    }
    std::free(tree);
    return children;
}

bool X11Desktop::stackedAbove(xcb_window_t upper, xcb_window_t lower)
{
    const QList<xcb_window_t> order = stacking();
    const qsizetype up = order.indexOf(topLevelOf(upper));
    const qsizetype down = order.indexOf(topLevelOf(lower));
    // A higher index means higher in the stack; a window that is not found gives false.
    return up >= 0 && down >= 0 && up > down;
}

std::optional<quint32> X11Desktop::cardinal(xcb_window_t window, const QByteArray &property)
{
    const QList<quint32> values = cardinals(window, atom(property), XCB_ATOM_CARDINAL);
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

QStringList X11Desktop::atoms(xcb_window_t window, const QByteArray &property)
{
    QStringList names;
    for (quint32 a : cardinals(window, atom(property), XCB_ATOM_ATOM)) {
        auto *reply = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, a), nullptr);
        if (reply)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)));
        std::free(reply);
    }
    return names;
}

int X11Desktop::numberOfDesktops()
{
    // A missing property counts as 0.
    return int(cardinal(m_root, "_NET_NUMBER_OF_DESKTOPS").value_or(0));
}

int X11Desktop::currentDesktop()
{
    return int(cardinal(m_root, "_NET_CURRENT_DESKTOP").value_or(0));
}

bool X11Desktop::switchToDesktop(int desktop)
{
    // A desktop change under EWMH is a client message to the root window. The substructure masks
    // let the window manager receive it.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_root;
    message.type = atom("_NET_CURRENT_DESKTOP");
    message.data.data32[0] = quint32(desktop);
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_c);
    // Succeeds once _NET_CURRENT_DESKTOP reports the new desktop.
    return until([&] { return currentDesktop() == desktop; });
}
