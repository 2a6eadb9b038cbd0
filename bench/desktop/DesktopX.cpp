#include "DesktopX.h"

#include <QElapsedTimer>

#include <xcb/damage.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace desk {

namespace {

const QElapsedTimer &clock()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

} // namespace

qint64 nowNs()
{
    return clock().nsecsElapsed();
}

double msBetween(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

DesktopX::DesktopX(const QByteArray &display)
{
    nowNs();
    m_connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_screen = QSize(screen->width_in_pixels, screen->height_in_pixels);
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!damage || !damage->present)
        return;
    m_damageEvent = damage->first_event;
    std::free(xcb_damage_query_version_reply(
        m_connection, xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    m_netWmName = atom(m_connection, "_NET_WM_NAME");
    m_utf8 = atom(m_connection, "UTF8_STRING");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_symbols = xcb_key_symbols_alloc(m_connection);
    xcb_flush(m_connection);
    m_ok = true;
}

DesktopX::~DesktopX()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    if (m_connection)
        xcb_disconnect(m_connection);
}

QSize DesktopX::screenSize() const
{
    return m_screen;
}

void DesktopX::track(xcb_window_t window)
{
    if (m_windows.count(window))
        return;
    m_windows[window] = Tracked{};
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    // Every rectangle drawn into the window, as it is drawn.
    xcb_damage_create(m_connection, xcb_generate_id(m_connection), window,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(m_connection);
}

QString DesktopX::titleOf(xcb_window_t window)
{
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_netWmName, m_utf8, 0, 256), nullptr);
    QString title;
    if (property) {
        title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(property)),
                                  xcb_get_property_value_length(property));
        std::free(property);
    }
    return title;
}

void DesktopX::handle(xcb_generic_event_t *event, qint64 ns)
{
    const uint8_t type = event->response_type & 0x7f;
    if (m_damageEvent && type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
        const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
        m_damage.push_back({ns, notify->drawable, int(notify->area.width) * int(notify->area.height)});
        return;
    }
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
        if (created->parent == m_root)
            track(created->window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // The root hears of its children moving into a window manager's
        // frames and back.
        const auto *moved = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
        const auto it = m_windows.find(moved->window);
        if (moved->event != m_root || it == m_windows.end())
            break;
        m_clientOf.erase(it->second.frame);
        it->second.frame = moved->parent == m_root ? XCB_NONE : moved->parent;
        if (it->second.frame != XCB_NONE)
            m_clientOf[it->second.frame] = moved->window;
        break;
    }
    case XCB_MAP_NOTIFY: {
        // A managed window shows when its frame is mapped (the root hears of
        // that, however late this client started following the window);
        // any other child of the root when it is mapped itself.
        const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
        const auto frame = m_clientOf.find(window);
        const xcb_window_t shown = frame != m_clientOf.end() ? frame->second : window;
        const auto it = m_windows.find(shown);
        if (it == m_windows.end() || it->second.shown || (shown == window && it->second.frame != XCB_NONE))
            break;
        it->second.shown = true;
        m_maps.push_back({ns, shown, titleOf(shown)});
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
        const auto frame = m_clientOf.find(window);
        const auto it = m_windows.find(frame != m_clientOf.end() ? frame->second : window);
        if (it != m_windows.end())
            it->second.shown = false;
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
        m_windows.erase(window);
        m_clientOf.erase(window);
        break;
    }
    default:
        break;
    }
}

void DesktopX::pump(int waitMs)
{
    bool any = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event, nowNs());
        std::free(event);
        any = true;
    }
    if (any || waitMs <= 0)
        return;
    pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    if (poll(&readable, 1, waitMs) > 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            handle(event, nowNs());
            std::free(event);
        }
    }
}

bool DesktopX::pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    const qint64 deadline = nowNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        if (done())
            return true;
        const qint64 left = deadline - nowNs();
        if (left <= 0 || xcb_connection_has_error(m_connection))
            return done();
        pump(int(std::min<qint64>(left / 1000000 + 1, 5)));
    }
}

void DesktopX::idle(int ms)
{
    const qint64 deadline = nowNs() + qint64(ms) * 1000000;
    pumpUntil([&] { return nowNs() >= deadline; }, ms + 10);
}

std::optional<DesktopX::Map> DesktopX::waitForMap(const QString &title, qint64 sinceNs, int timeoutMs)
{
    std::optional<Map> found;
    pumpUntil(
        [&] {
            for (const Map &map : m_maps) {
                if (map.ns >= sinceNs && map.title == title) {
                    found = map;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QRect DesktopX::geometry(xcb_window_t window)
{
    xcb_get_geometry_reply_t *size =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    QRect rect;
    if (size && place)
        rect = QRect(place->dst_x, place->dst_y, size->width, size->height);
    std::free(size);
    std::free(place);
    return rect;
}

QImage DesktopX::grab(xcb_window_t window)
{
    const QRect where = geometry(window);
    if (where.isEmpty())
        return {};
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(where.width()),
                      uint16_t(where.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image;
    const int length = xcb_get_image_data_length(reply);
    if (length == where.width() * where.height() * 4)
        image = QImage(xcb_get_image_data(reply), where.width(), where.height(), where.width() * 4,
                       QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    return image;
}

xcb_keycode_t DesktopX::keycode(xcb_keysym_t symbol)
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void DesktopX::fake(uint8_t type, uint8_t detail, int x, int y)
{
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE,
                        int16_t(x), int16_t(y), 0);
}

void DesktopX::pressHotKey(xcb_keysym_t key)
{
    const xcb_keycode_t control = keycode(XK_Control_L), shift = keycode(XK_Shift_L), main = keycode(key);
    for (xcb_keycode_t code : {control, shift, main})
        fake(XCB_KEY_PRESS, code);
    for (xcb_keycode_t code : {main, shift, control})
        fake(XCB_KEY_RELEASE, code);
    xcb_flush(m_connection);
}

void DesktopX::tapKey(xcb_keysym_t key)
{
    const xcb_keycode_t code = keycode(key);
    fake(XCB_KEY_PRESS, code);
    fake(XCB_KEY_RELEASE, code);
    xcb_flush(m_connection);
}

void DesktopX::movePointer(QPoint point)
{
    fake(XCB_MOTION_NOTIFY, 0, point.x(), point.y());
    xcb_flush(m_connection);
}

void DesktopX::button(bool press)
{
    fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1);
    xcb_flush(m_connection);
}

void DesktopX::click(QPoint point)
{
    movePointer(point);
    idle(60);
    button(true);
    idle(30);
    button(false);
    idle(60);
}

void DesktopX::drag(QPoint from, QPoint to, int steps, int stepMs)
{
    movePointer(from);
    idle(60);
    button(true);
    idle(stepMs);
    for (int i = 1; i <= steps; ++i) {
        movePointer(from + (to - from) * i / steps);
        idle(stepMs);
    }
    button(false);
    idle(60);
}

} // namespace desk
