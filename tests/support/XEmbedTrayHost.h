#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QTimer>

#include <xcb/xcb.h>

// An XEmbed system tray of the test's own, on an X connection of its own and
// served from the test's event loop: it owns the screen's tray selection (a
// row: _NET_SYSTEM_TRAY_ORIENTATION 0), takes in the first icon window that
// asks to dock and gives it the slot the test chose, as a panel does or as a
// hostile one might:
// - `fixedSlot`: that size, whatever the icon's size hints say;
// - otherwise a row `thickness` pixels high whose slot is as wide as the
//   icon's size hints ask (their smallest size, read again whenever they
//   change), as trayer lays its icons out.
// The panel is painted in `colour`; with `alphaVisual` the tray offers a
// 32-bit visual (_NET_SYSTEM_TRAY_VISUAL) for icons with clear parts. With
// `resizesPerPoll`, the docked icon window is resized that many times every
// 10 ms, between the slot's size and one pixel more each way.
class XEmbedTrayHost : public QObject
{
public:
    struct Layout
    {
        QSize fixedSlot;
        int thickness = 0;
        bool alphaVisual = false;
        QRgb colour = qRgb(40, 120, 90);
        QPoint at = QPoint(200, 200);
        int resizesPerPoll = 0;
    };

    explicit XEmbedTrayHost(const Layout &layout);
    ~XEmbedTrayHost() override;

    // Whether it owns the tray selection.
    bool ok() const { return m_ok; }
    // The icon window taken in; XCB_NONE before one asked.
    xcb_window_t icon() const { return m_icon; }
    // The slot, in root coordinates.
    QRect slot() const { return QRect(m_layout.at, m_slot); }

private:
    void serve();
    void dock(xcb_window_t icon);
    void fitSlot();
    QSize hintedSize() const;

    Layout m_layout;
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_manager = XCB_NONE;
    xcb_window_t m_panel = XCB_NONE;
    xcb_window_t m_icon = XCB_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    xcb_atom_t m_xembed = XCB_ATOM_NONE;
    QSize m_slot;
    bool m_ok = false;
    QTimer m_poll;
};
