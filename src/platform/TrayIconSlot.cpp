#include "platform/TrayIconSlot.h"

#include "platform/X11WindowHints.h"
#include "platform/XcbSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using XcbSupport::Reply;

// WM_SIZE_HINTS: 18 cardinals; the flags first, the smallest size at 5 and
// 6, the base size at 15 and 16.
constexpr int sizeHintsLength = 18;
constexpr quint32 minimumSizeFlag = 1u << 4;
constexpr quint32 baseSizeFlag = 1u << 8;

QSize windowSize(xcb_connection_t *c, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

bool inHost(xcb_connection_t *c, xcb_window_t window)
{
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree && tree->parent != XCB_NONE && tree->parent != tree->root;
}

using SizeHints = std::array<quint32, sizeHintsLength>;

SizeHints sizeHints(xcb_connection_t *c, xcb_window_t window)
{
    SizeHints hints{};
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, sizeHintsLength),
        nullptr));
    if (current && current->format == 32) {
        const int length = std::min<int>(xcb_get_property_value_length(current.get()) / 4, sizeHintsLength);
        if (length > 0)
            std::memcpy(hints.data(), xcb_get_property_value(current.get()), std::size_t(length) * 4);
    }
    return hints;
}

// Whether the tray lays its icons out in a column
// (_NET_SYSTEM_TRAY_ORIENTATION of the tray's window is 1); a tray that does
// not say is a row.
bool verticalTray(xcb_connection_t *c)
{
    const xcb_atom_t selection = xcb_atom_t(X11WindowHints::screenSelection("_NET_SYSTEM_TRAY_"));
    if (selection == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    const xcb_atom_t orientation = XcbSupport::atom(c, "_NET_SYSTEM_TRAY_ORIENTATION", true);
    if (!owner || owner->owner == XCB_NONE || orientation == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
        c, xcb_get_property(c, 0, owner->owner, orientation, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    return value && value->format == 32 && xcb_get_property_value_length(value.get()) >= 4
        && *static_cast<const quint32 *>(xcb_get_property_value(value.get())) == 1;
}

// Gives the window's size hints `side` x `side` as its smallest (and base)
// size, the rest as it was, unless they say so already (the host read them
// then, and keeps a size of its own).
void askForSquare(xcb_connection_t *c, xcb_window_t window, int side)
{
    SizeHints hints = sizeHints(c, window);
    const quint32 wanted = quint32(side);
    if ((hints[0] & minimumSizeFlag) && hints[5] == wanted && hints[6] == wanted)
        return;
    hints[0] |= minimumSizeFlag;
    hints[5] = hints[6] = wanted;
    if (hints[0] & baseSizeFlag)
        hints[15] = hints[16] = wanted;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        sizeHintsLength, hints.data());
    xcb_flush(c);
}

} // namespace

TrayIconSlot *TrayIconSlot::attach(QWidget *iconWindow, const QIcon &icon)
{
    if (!iconWindow)
        return nullptr;
    auto *slot = iconWindow->findChild<TrayIconSlot *>(QString(), Qt::FindDirectChildrenOnly);
    if (!slot)
        slot = new TrayIconSlot(iconWindow);
    slot->setIcon(icon);
    return slot;
}

TrayIconSlot::TrayIconSlot(QWidget *iconWindow) : QObject(iconWindow), m_window(iconWindow)
{
    iconWindow->installEventFilter(this);
    if (XcbSupport::qtConnection())
        QCoreApplication::instance()->installNativeEventFilter(this);
    fit();
}

void TrayIconSlot::setIcon(const QIcon &icon)
{
    m_icon = icon;
    if (m_window)
        m_window->update();
}

void TrayIconSlot::fit()
{
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!m_window || !c || !m_window->internalWinId())
        return;
    const xcb_window_t window = xcb_window_t(m_window->internalWinId());
    const QSize size = windowSize(c, window).boundedTo(QSize(largestSlot, largestSlot));
    if (size != m_slot) {
        m_slot = size;
        m_window->update();
    }
    if (size.width() < smallestSlot || size.height() < smallestSlot || size.width() == size.height())
        return;
    if (inHost(c, window))
        askForSquare(c, window, verticalTray(c) ? size.width() : size.height());
}

bool TrayIconSlot::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The host's own change and the copy it sends of it (XEmbed hosts tell
    // the window its size with a sent ConfigureNotify too).
    if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
        return false;
    auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
    if (configure->window != xcb_window_t(m_window->internalWinId()))
        return false;
    configure->width = std::min<uint16_t>(configure->width, largestSlot);
    configure->height = std::min<uint16_t>(configure->height, largestSlot);
    return false;
}

bool TrayIconSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // A window with a clear background: the tray shows through where
        // the icon is clear. (Otherwise Qt paints it over the background it
        // reads from the server.)
        if (XcbSupport::qtConnection() && m_window->testAttribute(Qt::WA_TranslucentBackground)) {
            paint();
            return true;
        }
        break;
    case QEvent::Show:
        // Shown (docked again): Qt writes the window's size hints after
        // this, and the host reads them anew.
        QTimer::singleShot(0, this, &TrayIconSlot::fit);
        break;
    case QEvent::Resize:
        fit();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TrayIconSlot::paint()
{
    const qreal ratio = m_window->devicePixelRatioF();
    const QSize device = !m_slot.isEmpty() ? m_slot : (QSizeF(m_window->size()) * ratio).toSize();
    QPainter painter(m_window);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(m_window->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int side = std::min(device.width(), device.height());
    if (side <= 0 || m_icon.isNull())
        return;
    // Drawn from the source at the slot's own pixels, placed on a whole
    // device pixel: one source pixel on each.
    QPixmap icon = m_icon.pixmap(QSize(side, side), 1.0);
    icon.setDevicePixelRatio(ratio);
    const QPoint offset((device.width() - icon.width()) / 2, (device.height() - icon.height()) / 2);
    painter.drawPixmap(QPointF(offset) / ratio, icon);
}
