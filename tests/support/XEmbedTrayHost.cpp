/*
 * Runs a one-icon XEmbed system tray on an X connection of its own. The constructor creates two
 * windows: a hidden manager window that claims the screen's _NET_SYSTEM_TRAY_S<n> selection and
 * carries the tray properties, and an override-redirect panel. It then announces the tray with
 * MANAGER and starts a 10 ms timer that drives serve(). serve() drains the queued events and hands
 * the first dock request to dock(). dock() reparents the icon into the panel, sizes both through
 * fitSlot() and sends XEMBED_EMBEDDED_NOTIFY. Later WM_NORMAL_HINTS changes on the icon call
 * fitSlot() again, and fitSlot() reads hintedSize().
 */
#include "support/XEmbedTrayHost.h"

#include <QByteArray>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Both opcodes travel in data32[1] of a client message. SYSTEM_TRAY_REQUEST_DOCK is 0 in the tray
// protocol and XEMBED_EMBEDDED_NOTIFY is 0 in XEmbed, so the two zeros stand for different
// messages.
constexpr quint32 requestDock = 0;
constexpr quint32 embeddedNotify = 0;
// This is PMinSize in the ICCCM WM_SIZE_HINTS flags word; hintedSize() reads the minimum width and
// height only when it is set.
constexpr quint32 minimumSizeFlag = 1u << 4;

// Interns with only_if_exists 0, so an unknown name is created; a failed request gives
// XCB_ATOM_NONE. xcb allocates the reply and it is freed here.
xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// Returns the first TrueColor visual among the screen's depth-32 visuals, or 0 when there is none,
// which the constructor takes as no visual to offer.
xcb_visualid_t alphaVisualOf(const xcb_screen_t *screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return visuals.data->visual_id;
        }
    }
    return 0;
}

// Builds a format-32 ClientMessage from five words and sends it without propagation. `mask` picks
// the receivers: with XCB_EVENT_MASK_NO_EVENT the event goes only to the client that created `to`.
void sendClientMessage(xcb_connection_t *c, xcb_window_t to, xcb_atom_t type, const std::array<quint32, 5> &data,
                       quint32 mask)
{
    // Zero-initialised so that the fields not set below go out as zeros.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    // Copies all 20 bytes of data32, which is five 32-bit words.
    std::memcpy(message.data.data32, data.data(), sizeof(message.data.data32));
    xcb_send_event(c, 0, to, mask, reinterpret_cast<const char *>(&message));
}

} // namespace

XEmbedTrayHost::XEmbedTrayHost(const Layout &layout) : m_layout(layout)
{
    // xcb_connect fills in the DISPLAY's screen number, which picks both the root used below and
    // the selection's name.
    int screenNumber = 0;
    m_c = xcb_connect(nullptr, &screenNumber);
    // On a failed connection m_ok stays false and no timer starts, so the tray never serves.
    if (xcb_connection_has_error(m_c))
        return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_c));
    // Steps through the setup's roots to the chosen screen; with too few screens the iterator runs
    // out and the check below returns.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    const xcb_screen_t *screen = screens.data;
    m_opcode = atom(m_c, "_NET_SYSTEM_TRAY_OPCODE");
    m_xembed = atom(m_c, "_XEMBED");

    // The manager window is a 1×1 child of the root that is never mapped; it only owns the
    // selection and holds the tray properties.
    m_manager = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_manager, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // Orientation 0 is a horizontal row.
    const quint32 row = 0;
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_manager, atom(m_c, "_NET_SYSTEM_TRAY_ORIENTATION"),
                        XCB_ATOM_CARDINAL, 32, 1, &row);
    if (m_layout.alphaVisual) {
        const xcb_visualid_t visual = alphaVisualOf(screen);
        if (visual) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_manager, atom(m_c, "_NET_SYSTEM_TRAY_VISUAL"),
                                XCB_ATOM_VISUALID, 32, 1, &visual);
        }
    }

    // Until an icon docks, the panel is the fixed slot or a square: a thickness of 24 gives 24×24
    // until the icon's hints widen it.
    const QSize start = m_layout.fixedSlot.isValid() ? m_layout.fixedSlot
                                                     : QSize(m_layout.thickness, m_layout.thickness);
    m_slot = start;
    m_panel = xcb_generate_id(m_c);
    // The values follow the order of the mask bits: the back pixel (the colour's RGB, with alpha
    // dropped), override-redirect so that no window manager frames the panel, and the panel's own
    // event mask.
    const quint32 values[] = {m_layout.colour & 0xffffffu, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_panel, screen->root, qint16(m_layout.at.x()),
                      qint16(m_layout.at.y()), quint16(start.width()), quint16(start.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_c, m_panel);

    // The selection name carries the screen number, for example _NET_SYSTEM_TRAY_S0 on screen 0.
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
    const xcb_atom_t selection = atom(m_c, name);
    // Setting the owner has no reply, so the owner is read back; m_ok is true only when the server
    // names the manager window.
    xcb_set_selection_owner(m_c, m_manager, selection, XCB_CURRENT_TIME);
    auto *owner = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, selection), nullptr);
    m_ok = owner && owner->owner == m_manager;
    std::free(owner);
    // The announcement icons wait for.
    sendClientMessage(m_c, screen->root, atom(m_c, "MANAGER"), {XCB_CURRENT_TIME, selection, m_manager, 0, 0},
                      XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Without this flush the panel, selection and MANAGER message would wait in xcb's buffer until
    // serve() first flushes.
    xcb_flush(m_c);

    // serve() runs only while the test's event loop spins; a test blocked outside the loop leaves
    // dock requests unanswered.
    connect(&m_poll, &QTimer::timeout, this, &XEmbedTrayHost::serve);
    m_poll.start(10);
}

XEmbedTrayHost::~XEmbedTrayHost()
{
    // The selection and the panel go with the connection; a docked icon
    // goes back to the root window (its save set).
    if (m_c)
        xcb_disconnect(m_c);
}

void XEmbedTrayHost::serve()
{
    // Drains every queued event without blocking.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
        // The top bit marks events delivered through SendEvent; masking it lets an icon's sent
        // dock request match XCB_CLIENT_MESSAGE.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            // Only the first request is honoured, because later ones are dropped once m_icon is
            // set; data32[2] carries the icon's window id.
            if (message->type == m_opcode && message->data.data32[1] == requestDock && m_icon == XCB_NONE)
                dock(message->data.data32[2]);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            // dock() subscribed to the icon's property changes, so only its size hints reach
            // fitSlot() this way.
            if (change->window == m_icon && change->atom == XCB_ATOM_WM_NORMAL_HINTS)
                fitSlot();
        }
        std::free(event);
    }
    if (m_icon != XCB_NONE && m_layout.resizesPerPoll > 0) {
        // The icon window alone; the panel stays as it is.
        for (int i = 0; i < m_layout.resizesPerPoll; ++i) {
            // Alternates between slot+1 and slot, starting with slot+1. With 2 resizes the icon
            // ends at the slot size; with an odd count it ends one pixel larger each way.
            const QSize size = i % 2 ? m_slot : m_slot + QSize(1, 1);
            const quint32 values[] = {quint32(size.width()), quint32(size.height())};
            xcb_configure_window(m_c, m_icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        }
        xcb_flush(m_c);
    }
}

// The save-set insert comes before the reparent, so the icon goes back to the root if this
// connection dies. The icon is sized before it is mapped, so it first shows at the slot size.
void XEmbedTrayHost::dock(xcb_window_t icon)
{
    m_icon = icon;
    // Property changes bring WM_NORMAL_HINTS updates to serve().
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, icon, XCB_CW_EVENT_MASK, &mask);
    xcb_change_save_set(m_c, XCB_SET_MODE_INSERT, icon);
    xcb_reparent_window(m_c, icon, m_panel, 0, 0);
    fitSlot();
    xcb_map_window(m_c, icon);
    // Carries the panel as the embedder in data32[3] and protocol version 0.
    sendClientMessage(m_c, icon, m_xembed, {XCB_CURRENT_TIME, embeddedNotify, 0, m_panel, 0},
                      XCB_EVENT_MASK_NO_EVENT);
    xcb_flush(m_c);
}

// Reads up to 18 words of WM_NORMAL_HINTS. At least 7 are needed for hints[5] and hints[6], the
// minimum width and height. Without PMinSize, or with shorter or non-32-bit data, it returns an
// invalid QSize.
QSize XEmbedTrayHost::hintedSize() const
{
    auto *reply = xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, m_icon, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    QSize size;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 7 * 4) {
        const auto *hints = static_cast<const quint32 *>(xcb_get_property_value(reply));
        if (hints[0] & minimumSizeFlag)
            size = QSize(int(hints[5]), int(hints[6]));
    }
    std::free(reply);
    return size;
}

// Does nothing before an icon has docked.
void XEmbedTrayHost::fitSlot()
{
    if (m_icon == XCB_NONE)
        return;
    QSize slot = m_layout.fixedSlot;
    if (!slot.isValid()) {
        const QSize hinted = hintedSize();
        // Only the width follows the hints; the height is always thickness. Hints of 48×16 with
        // thickness 24 give a 48×24 slot, while no hints or a zero width give 24×24.
        slot = QSize(hinted.width() > 0 ? hinted.width() : m_layout.thickness, m_layout.thickness);
    }
    // m_slot is what slot() reports and what serve() alternates around.
    m_slot = slot;
    const quint32 size[] = {quint32(slot.width()), quint32(slot.height())};
    xcb_configure_window(m_c, m_panel, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_configure_window(m_c, m_icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(m_c);
}
