#include "platform/SystemTray.h"

#include "platform/TrayIconWindow.h"
#include "platform/X11WindowHints.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Qt shows an icon on an XEmbed tray through a small top-level widget of its
// own, which the tray host reparents into its panel; on a StatusNotifier
// host there is no such widget.
QWidget *xembedIconWidget()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (TrayIconWindow::holdsTrayIcon(widget))
            return widget;
    }
    return nullptr;
}

// True when the window's parent is no longer a root window.
bool isReparented(xcb_connection_t *c, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return false;
    const bool embedded = tree->parent != XCB_NONE && tree->parent != tree->root;
    std::free(tree);
    return embedded;
}

QSize windowSize(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    return size;
}

// The part of the window its ancestors leave visible (a host's panel can
// be narrower than the slot it gave).
QSize visibleSize(xcb_connection_t *c, xcb_window_t window)
{
    xcb_window_t current = window;
    QRect visible;
    bool first = true;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        if (!tree)
            return QSize();
        const xcb_window_t root = tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (current == root)
            break;
        xcb_translate_coordinates_reply_t *origin =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, current, root, 0, 0), nullptr);
        if (!origin)
            return QSize();
        const QRect rect(QPoint(origin->dst_x, origin->dst_y), windowSize(c, current));
        std::free(origin);
        visible = first ? rect : visible.intersected(rect);
        first = false;
        if (parent == XCB_NONE || parent == root)
            break;
        current = parent;
    }
    return visible.size();
}

// Writes the window's size hints again, unchanged: an XEmbed host that took
// the icon in before reading them re-reads them on the property change and
// sizes its slot by them.
void repeatSizeHints(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_property_reply_t *hints = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 32), nullptr);
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints) > 0) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            quint32(xcb_get_property_value_length(hints) / 4), xcb_get_property_value(hints));
    }
    std::free(hints);
    xcb_flush(c);
}

constexpr int smallestSlot = 8;

// A bus that does not answer within this long has no tray for us.
constexpr int busAnswerMs = 2000;

// Asks the session bus's StatusNotifier watcher whether a tray host has
// registered with it (what Qt shows its icon through when one has).
// Blocking: runs on a worker.
bool statusNotifierHostRegistered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, busAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

QtSystemTray::QtSystemTray(QObject *parent) : SystemTray(parent)
{
    // The desktop is asked for its tray host at once, on a worker, while the
    // program builds its windows; elsewhere than on X, Qt's own answer is the
    // only one.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_statusNotifierHost = QtConcurrent::run(statusNotifierHostRegistered);
}

QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::isAvailable() const
{
    if (m_statusNotifierHost.isValid()) {
        // The same two places Qt looks: a StatusNotifier host on the bus,
        // else an XEmbed tray on the X server. The answer is taken once.
        const bool statusNotifier = m_statusNotifierHost.takeResult();
        return statusNotifier || X11WindowHints::selectionOwned(X11WindowHints::screenSelection("_NET_SYSTEM_TRAY_"));
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtSystemTray::show(const QIcon &icon, const QString &toolTip, QMenu *menu)
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
        });
    }
    m_icon->setIcon(icon);
    m_icon->setToolTip(toolTip);
    m_icon->setContextMenu(menu);
    m_icon->show();
}

bool QtSystemTray::checkDocked()
{
    if (!m_icon || !m_icon->isVisible() || !isAvailable())
        return false;
    QWidget *widget = xembedIconWidget();
    if (!widget)
        return true; // a StatusNotifier host took the icon when it was registered
    xcb_connection_t *c = connection();
    const xcb_window_t window = xcb_window_t(widget->internalWinId());
    if (!c || !window || !isReparented(c, window))
        return false;
    const QSize slot = visibleSize(c, window);
    if (slot.width() >= smallestSlot && slot.height() >= smallestSlot) {
        // The host maps the icon's window, not Qt: without this the widget
        // counts as hidden and never paints its icon into the slot.
        if (!widget->isVisible())
            widget->show();
        return true;
    }
    // Taken in as a sliver: first ask the host to read the size hints again,
    // then offer the icon once more as a new window (a host that raced with
    // Qt's first window sizes a new one by its hints).
    if (++m_slotRetries == 3 && !m_redocked) {
        m_redocked = true;
        m_icon->hide();
        m_icon->show();
    } else {
        repeatSizeHints(c, window);
    }
    return false;
}

bool QtSystemTray::showMessage(const QString &title, const QString &message)
{
    if (!m_icon || !m_icon->isVisible() || !isAvailable())
        return false;
    m_icon->showMessage(title, message, QSystemTrayIcon::Information);
    return true;
}
