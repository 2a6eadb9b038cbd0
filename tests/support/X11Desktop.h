#pragma once

#include <QByteArray>
#include <QList>
#include <QImage>
#include <QRect>
#include <QStringList>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

// A second X client of a test: another program on the desktop, and a reader
// of what the server and the window manager say about the program's windows.
// The same on a bare X server and under a window manager (scripts/test runs
// the X11 suites under openbox), which reparents managed windows into frames,
// maps them only once it has taken them in, and keeps their states its own
// way.
class X11Desktop
{
public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    // Asks until `done` or the tests' generous deadline has passed (a busy
    // machine's X server and window manager answer late), without running
    // the program's event loop: what the server shows meanwhile comes from
    // requests the program has already sent, not from ones Qt would send the
    // next time the loop wakes.
    static bool until(const std::function<bool()> &done);

    bool connected() const;
    xcb_connection_t *connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const QByteArray &name);

    // The running window manager's name; empty on a bare X server.
    QString windowManager();
    // Whether the window manager lists the atom in _NET_SUPPORTED.
    bool windowManagerSupports(const QByteArray &name);

    // Maps a window of this client and waits (until()) until it is
    // viewable, which under a window manager happens only once the manager
    // has taken it in. XCB_NONE when it did not become viewable.
    xcb_window_t mapOwnWindow(const QRect &rect = QRect(0, 0, 200, 200));
    // Maps a window of this client and gives it the keyboard focus, as the
    // program in front would have it. XCB_NONE when the focus is not there.
    xcb_window_t focusOwnWindow();
    xcb_window_t focus();

    bool isViewable(xcb_window_t window);
    bool overrideRedirect(xcb_window_t window);
    // The window's rectangle in root coordinates.
    QRect rootGeometry(xcb_window_t window);
    // What the server shows in `rect` of the root window (24-bit colour); null
    // when it cannot be read.
    QImage rootPixels(const QRect &rect);

    // The root's child that holds the window: the window itself, or the frame
    // a reparenting window manager put it in. XCB_NONE when it has none.
    xcb_window_t topLevelOf(xcb_window_t window);
    // The root's children, bottom to top.
    QList<xcb_window_t> stacking();
    // Whether `upper` (through its frame) lies above `lower` on the server.
    bool stackedAbove(xcb_window_t upper, xcb_window_t lower);

    std::optional<quint32> cardinal(xcb_window_t window, const QByteArray &property);
    // The names of an ATOM[] property (_NET_WM_STATE, ...).
    QStringList atoms(xcb_window_t window, const QByteArray &property);

    int numberOfDesktops();
    int currentDesktop();
    // Asks the window manager to show another desktop and waits (until())
    // until it does.
    bool switchToDesktop(int desktop);

private:
    QList<quint32> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    xcb_connection_t *m_c;
    xcb_window_t m_root = XCB_NONE;
    QList<xcb_window_t> m_own;
};
