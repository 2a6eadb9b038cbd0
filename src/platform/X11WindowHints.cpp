/*
 * Sets EWMH and SHAPE hints on Qt's native windows over Qt's own XCB connection. Every call that
 * changes a window first takes that connection and returns false when there is none or no window
 * is given; it then sends its requests and flushes, so they leave at once instead of waiting for
 * Qt's next flush. Property writes act on a window the window manager reads at mapping time, while
 * client messages to the root act on a window it already manages, so the state and desktop calls
 * each come in both forms. The selection helpers name a screen's manager selection and ask whether
 * it has an owner.
 */
#include "platform/X11WindowHints.h"

#include "platform/X11CompositorWatch.h"
#include "platform/XcbSupport.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace X11WindowHints {
namespace {

using XcbSupport::atom;

} // namespace

// Qt's connection exists only under its xcb platform, so this separates X11 from the offscreen and
// other platforms.
bool available()
{
    return XcbSupport::qtConnection() != nullptr;
}

bool addNetWmStates(QWindow *window, const QStringList &states)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c || !window)
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t property = atom(c, QByteArrayLiteral("_NET_WM_STATE"));
    QList<xcb_atom_t> atoms;
    // Reads the present list (up to 1024 atoms; the length counts 32-bit units) so that states set
    // by Qt or others survive; a missing property comes back with type none, which leaves the list
    // empty.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is in bytes: three atoms give 12, so i runs from 0 to 2.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            atoms.append(data[i]);
    }
    std::free(reply);
    for (const QString &state : states) {
        const xcb_atom_t a = atom(c, state.toLatin1());
        // A state already listed is not added twice, and a name that cannot be interned is
        // dropped.
        if (a != XCB_ATOM_NONE && !atoms.contains(a))
            atoms.append(a);
    }
    // The merged list is written back whole with replace mode.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, quint32(atoms.size()),
                        atoms.constData());
    xcb_flush(c);
    return true;
}

namespace {

// The root of the window's screen, taken from its geometry; XCB_NONE when the server sends no
// reply.
xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t id)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const xcb_window_t root = geometry ? geometry->root : xcb_window_t(XCB_NONE);
    std::free(geometry);
    return root;
}

// The message's window field names the window it is about, not where it goes; sent to the root
// with both substructure masks, it reaches the window manager that selects redirection there.
void sendToRoot(xcb_connection_t *c, xcb_window_t root, xcb_window_t id, xcb_atom_t type,
                const std::array<quint32, 5> &data)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        message.data.data32[i] = data[i];
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

} // namespace

bool requestNetWmStates(QWindow *window, const QStringList &states)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c || !window)
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t property = atom(c, QByteArrayLiteral("_NET_WM_STATE"));
    const xcb_window_t root = rootOf(c, id);
    if (property == XCB_ATOM_NONE || root == XCB_NONE)
        return false;
    // Action 1 adds (0 removes, 2 toggles); the fourth data word is the source indication.
    constexpr quint32 add = 1;
    constexpr quint32 normalApplication = 1;
    // One message carries at most two states.
    for (qsizetype i = 0; i < states.size(); i += 2) {
        // Three states make two messages, [a, b] then [c, NONE]; a NONE second slot carries no
        // state.
        const xcb_atom_t first = atom(c, states.at(i).toLatin1());
        const xcb_atom_t second =
            i + 1 < states.size() ? atom(c, states.at(i + 1).toLatin1()) : xcb_atom_t(XCB_ATOM_NONE);
        sendToRoot(c, root, id, property, {add, first, second, normalApplication, 0});
    }
    xcb_flush(c);
    return true;
}

bool setNetWmDesktop(QWindow *window, quint32 desktop)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c || !window)
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t property = atom(c, QByteArrayLiteral("_NET_WM_DESKTOP"));
    const xcb_window_t root = rootOf(c, id);
    if (property == XCB_ATOM_NONE || root == XCB_NONE)
        return false;
    // Read by the window manager as it maps a withdrawn window (it drops the
    // property when the window is withdrawn again).
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    // The request that moves a managed window. Right after a map the window
    // manager takes it after the map request, which went out first on this
    // connection; for a withdrawn window it is ignored.
    sendToRoot(c, root, id, property, {desktop, 1 /* source: a normal application */, 0, 0, 0});
    xcb_flush(c);
    return true;
}

namespace {

bool setShape(QWindow *window, xcb_shape_kind_t kind, const std::optional<QRegion> &region)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c || !window)
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    if (!region) {
        // No shape of our own: the window's whole bounds again.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_NONE);
    } else {
        // Edges are scaled rather than sizes, so neighbouring rectangles still meet: at ratio 1.5,
        // x 1 to 2 becomes 2 to 4 (1.5 rounds to 2, 3 × 1.5 = 4.5 rounds to 5, minus 1), and a
        // rectangle starting at 3 starts at 5.
        const qreal ratio = window->devicePixelRatio();
        QList<xcb_rectangle_t> rects;
        for (const QRect &r : *region) {
            const QRect device(QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                               QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
            rects.append(xcb_rectangle_t{qint16(device.x()), qint16(device.y()), quint16(device.width()),
                                         quint16(device.height())});
        }
        // An empty region yields no rectangles and so an empty shape: for the bounding kind
        // nothing shows, for the input kind no click is taken.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             quint32(rects.size()), rects.constData());
    }
    xcb_flush(c);
    return true;
}

} // namespace

bool setInputShape(QWindow *window, const std::optional<QRegion> &region)
{
    return setShape(window, XCB_SHAPE_SK_INPUT, region);
}

bool setBoundingShape(QWindow *window, const std::optional<QRegion> &region)
{
    return setShape(window, XCB_SHAPE_SK_BOUNDING, region);
}

bool stackBelow(QWindow *window, QWindow *reference)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c || !window || !reference)
        return false;
    // The root's child that holds the reference: its frame, or itself.
    xcb_window_t top = xcb_window_t(reference->winId());
    // Each step is a round trip; a reference that is already a child of the root leaves the loop
    // at once as itself, and a query with no reply makes the call fail.
    for (;;) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        top = parent;
    }
    // Sibling plus Below places the window directly under that top-level; the server carries this
    // out itself because the window is override-redirect.
    const quint32 values[] = {top, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(c);
    return true;
}

quint32 screenSelection(const QByteArray &prefix)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c)
        return 0;
    // The prefix "_NET_WM_CM_" and screen 1 give "_NET_WM_CM_S1"; the atom is created when
    // missing, so 0 comes back only when the server does not answer.
    return atom(c, prefix + "S" + QByteArray::number(X11CompositorWatch::screenNumber(qgetenv("DISPLAY"))));
}

bool selectionOwned(quint32 selection)
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c || selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    // Both a missing reply and an owner of XCB_NONE count as unowned.
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

} // namespace X11WindowHints
