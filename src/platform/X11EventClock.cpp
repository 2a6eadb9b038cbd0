#include "platform/X11EventClock.h"

#include "platform/XcbSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// How long to wait before looking again while a mouse button is held.
constexpr int buttonHeldRetryMs = 200;

bool buttonHeld(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    constexpr std::uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3
        | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    const bool held = pointer && (pointer->mask & buttons) != 0;
    std::free(pointer);
    return held;
}

} // namespace

X11EventClock::X11EventClock(QObject *parent) : QObject(parent)
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(buttonHeldRetryMs);
    connect(&m_wait, &QTimer::timeout, this, &X11EventClock::bringBack);

    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c)
        return;
    const char name[] = "XInputExtension";
    if (xcb_query_extension_reply_t *input =
            xcb_query_extension_reply(c, xcb_query_extension(c, std::strlen(name), name), nullptr)) {
        if (input->present)
            m_inputOpcode = input->major_opcode;
        std::free(input);
    }
    m_watching = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11EventClock::~X11EventClock()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11EventClock::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // A client sent it (our own corrections among them): its time is the
    // sender's.
    if (event->response_type & 0x80)
        return false;
    switch (event->response_type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
        noteServerTime(reinterpret_cast<const xcb_key_press_event_t *>(event)->time);
        break;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        noteServerTime(reinterpret_cast<const xcb_enter_notify_event_t *>(event)->time);
        break;
    case XCB_PROPERTY_NOTIFY:
        noteServerTime(reinterpret_cast<const xcb_property_notify_event_t *>(event)->time);
        break;
    case XCB_SELECTION_CLEAR:
        // The new owner's claim, which the server holds to its own present.
        noteServerTime(reinterpret_cast<const xcb_selection_clear_event_t *>(event)->time);
        break;
    case XCB_GE_GENERIC:
        // XInput events (Qt reads the pointer through them) carry the
        // server's time after their common head.
        if (m_inputOpcode != 0 && reinterpret_cast<const xcb_ge_generic_event_t *>(event)->extension == m_inputOpcode) {
            std::uint32_t time = 0;
            std::memcpy(&time, static_cast<const char *>(message) + 12, sizeof time);
            noteServerTime(time);
        }
        break;
    case XCB_SELECTION_REQUEST: {
        const xcb_timestamp_t time = reinterpret_cast<const xcb_selection_request_event_t *>(event)->time;
        // Qt takes this time as its clock once we let the event through;
        // put it back after Qt has handled the request.
        if (time != XCB_CURRENT_TIME && m_serverTime != 0 && isLater(time, m_serverTime) && !m_wait.isActive())
            QMetaObject::invokeMethod(this, &X11EventClock::bringBack, Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return false;
}

void X11EventClock::noteServerTime(std::uint32_t time)
{
    if (time != XCB_CURRENT_TIME && (m_serverTime == 0 || isLater(time, m_serverTime)))
        m_serverTime = time;
}

void X11EventClock::bringBack()
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c || m_serverTime == 0)
        return;
    // A drag may be running: a target that asks with its own time finds the
    // dragged data only while that time is Qt's. The server is asked, as Qt
    // does not follow the buttons while it drags.
    if (buttonHeld(c)) {
        m_wait.start();
        return;
    }
    if (!m_window) {
        m_window = std::make_unique<QWindow>();
        m_window->create();
    }
    const auto window = static_cast<xcb_window_t>(m_window->winId());
    // Qt's clock takes a time only when it lies ahead of it on the wrapping
    // clock. From anywhere up to half the range ahead of the server's time,
    // the first is ahead; the server's time lies ahead of the first. A clock
    // already at the server's time takes neither.
    const std::uint32_t halfWayRound = m_serverTime + 0x80000001u;
    for (const std::uint32_t time : {halfWayRound, m_serverTime}) {
        xcb_property_notify_event_t notify = {};
        notify.response_type = XCB_PROPERTY_NOTIFY;
        notify.window = window;
        notify.atom = XCB_ATOM_WM_NAME;
        notify.time = time;
        notify.state = XCB_PROPERTY_NEW_VALUE;
        // With no event mask the server hands it to the window's creator:
        // Qt, on its own connection.
        xcb_send_event(c, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    }
    xcb_flush(c);
}
