#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace desk {

// Nanoseconds on the benchmark's one clock (steady, started with the program).
qint64 nowNs();
double msBetween(qint64 fromNs, qint64 toNs);

// One X client watching a display from outside the program under test: it
// sees every top-level window as it is created (every child of the root),
// follows it into the window manager's frame and counts it shown when that
// frame is mapped (or, unmanaged, when it is mapped itself), records every
// rectangle drawn into it through the Damage extension, and sends keys and
// pointer events through XTest.
class DesktopX
{
public:
    struct Map
    {
        qint64 ns = 0;
        xcb_window_t window = XCB_NONE;
        QString title;
    };
    struct Damage
    {
        qint64 ns = 0;
        xcb_window_t window = XCB_NONE;
        int area = 0;
    };

    // Connects to `display` (":N"); check ok().
    explicit DesktopX(const QByteArray &display);
    ~DesktopX();
    DesktopX(const DesktopX &) = delete;
    DesktopX &operator=(const DesktopX &) = delete;

    bool ok() const { return m_ok; }
    xcb_window_t root() const { return m_root; }
    QSize screenSize() const;

    // Reads what the server has sent, waiting up to waitMs for the first event.
    void pump(int waitMs);
    // Pumps until `done` is true or timeoutMs passed; returns done's last value.
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs);
    // Pumps for `ms` milliseconds (the benchmark's way to wait).
    void idle(int ms);

    // The first time at or after sinceNs a window titled `title` was shown.
    std::optional<Map> waitForMap(const QString &title, qint64 sinceNs, int timeoutMs);
    // Damage recorded so far (every window); forgetDamage() drops it.
    const std::vector<Damage> &damage() const { return m_damage; }
    void forgetDamage() { m_damage.clear(); }

    // Where the window's inside is on the screen.
    QRect geometry(xcb_window_t window);
    // The window's pixels as the server holds them (RGB32), or a null image.
    QImage grab(xcb_window_t window);

    // Input through XTest; coordinates on the root window.
    void pressHotKey(xcb_keysym_t key); // Control+Shift+key
    void tapKey(xcb_keysym_t key);
    void movePointer(QPoint point);
    void button(bool press);
    void click(QPoint point);
    // A plain drag in `steps` moves, `stepMs` apart.
    void drag(QPoint from, QPoint to, int steps = 12, int stepMs = 8);

private:
    void handle(xcb_generic_event_t *event, qint64 ns);
    void track(xcb_window_t window);
    QString titleOf(xcb_window_t window);
    xcb_keycode_t keycode(xcb_keysym_t symbol);
    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    QSize m_screen;
    uint8_t m_damageEvent = 0;
    bool m_ok = false;
    xcb_atom_t m_netWmName = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    // The children of the root as they were created; a managed one with the
    // window manager's frame around it.
    struct Tracked
    {
        bool shown = false;
        xcb_window_t frame = XCB_NONE;
    };
    std::map<xcb_window_t, Tracked> m_windows;
    std::map<xcb_window_t, xcb_window_t> m_clientOf; // frame to the window in it
    std::vector<Map> m_maps;
    std::vector<Damage> m_damage;
    xcb_key_symbols_t *m_symbols = nullptr;
};

} // namespace desk
