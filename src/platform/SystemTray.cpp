#include "platform/SystemTray.h"

#include "platform/TrayIconSlot.h"
#include "platform/TrayIconWindow.h"
#include "platform/X11SelectionWatch.h"
#include "platform/X11WindowHints.h"
#include "platform/XcbSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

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

constexpr int smallestSlot = TrayIconSlot::smallestSlot;

// A bus that does not answer within this long has no tray for us.
constexpr int busAnswerMs = 2000;

QString statusNotifierWatcher()
{
    return QStringLiteral("org.kde.StatusNotifierWatcher");
}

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
    // Elsewhere than on X, Qt's own answer is the only one.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // The desktop is asked for its tray host at once, on a worker, while the
    // program builds its windows; the bus is followed from the answer on.
    m_firstAnswer = QtConcurrent::run(statusNotifierHostRegistered);
    m_firstAnswer.then(this, [this](bool registered) {
        if (!m_hostKnown) {
            m_hostKnown = true;
            m_host = registered;
        }
        watchBus();
    });
    m_xTray = new X11SelectionWatch("_NET_SYSTEM_TRAY_", this);
    // Qt makes a new icon window whenever a tray comes (back), without a
    // word to us, and docks it at once.
    QCoreApplication::instance()->installEventFilter(this);
    connect(m_xTray, &X11SelectionWatch::ownerChanged, this, &QtSystemTray::xTrayChanged);
    m_xTray->start();
}

QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::eventFilter(QObject *watched, QEvent *event)
{
    // The window exists (WinIdChange) before Qt asks the tray to take it in,
    // and is shown right after; the host's sizes come only with later events.
    const QEvent::Type type = event->type();
    if ((type == QEvent::WinIdChange || type == QEvent::Show) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && TrayIconWindow::holdsTrayIcon(widget))
            TrayIconSlot::attach(widget, m_shownIcon);
    }
    return SystemTray::eventFilter(watched, event);
}

bool QtSystemTray::statusNotifierHost() const
{
    if (!m_hostKnown && m_firstAnswer.isValid()) {
        // The first question is still out: its answer is waited for once.
        m_host = m_firstAnswer.result();
        m_hostKnown = true;
    }
    return m_host;
}

bool QtSystemTray::isAvailable() const
{
    if (!m_xTray)
        return QSystemTrayIcon::isSystemTrayAvailable();
    // The same two places Qt looks: a StatusNotifier host on the bus, else
    // an XEmbed tray on the X server.
    return statusNotifierHost() || m_xTray->isOwned();
}

void QtSystemTray::watchBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A watcher that comes or goes, and a host that registers with it or
    // leaves it: each time, the bus is asked again.
    auto *service = new QDBusServiceWatcher(statusNotifierWatcher(), bus,
                                            QDBusServiceWatcher::WatchForRegistration
                                                | QDBusServiceWatcher::WatchForUnregistration,
                                            this);
    connect(service, &QDBusServiceWatcher::serviceRegistered, this, &QtSystemTray::askBus);
    connect(service, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_busNews;
        setStatusNotifierHost(false);
    });
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus.connect(statusNotifierWatcher(), QStringLiteral("/StatusNotifierWatcher"), statusNotifierWatcher(),
                    QString::fromLatin1(signal), this, SLOT(askBus()));
    }
    // A watcher that came between the first question and now.
    askBus();
}

void QtSystemTray::askBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage get = QDBusMessage::createMethodCall(statusNotifierWatcher(), QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << statusNotifierWatcher() << QStringLiteral("IsStatusNotifierHostRegistered");
    const quint64 asked = ++m_busNews;
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(get, busAnswerMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        // A later question, or the watcher's leaving, has the last word.
        if (asked != m_busNews)
            return;
        const QDBusMessage reply = answered->reply();
        setStatusNotifierHost(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                              && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool());
    });
}

void QtSystemTray::setStatusNotifierHost(bool registered)
{
    m_hostKnown = true;
    if (m_host == registered)
        return;
    m_host = registered;
    emit trayChanged();
}

void QtSystemTray::xTrayChanged()
{
    // A new host may give the icon a sliver again: the retries start over.
    m_slotRetries = 0;
    m_redocked = false;
    emit trayChanged();
}

void QtSystemTray::show(const QIcon &icon, const QString &toolTip, QMenu *menu)
{
    m_shownIcon = icon;
    if (!m_icon) {
        // Made now, with a tray there: Qt decides here, once, which kind of
        // tray it shows the icon on.
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
        });
        m_icon->setIcon(icon);
        m_icon->setToolTip(toolTip);
        m_icon->setContextMenu(menu);
        m_icon->show();
        // On an XEmbed tray Qt has made the icon's window by now.
        m_statusNotifierIcon = m_xTray && !xembedIconWidget();
    } else {
        m_icon->setIcon(icon);
        m_icon->setToolTip(toolTip);
        m_icon->setContextMenu(menu);
        m_icon->show();
    }
    if (m_xTray)
        TrayIconSlot::attach(xembedIconWidget(), icon);
}

bool QtSystemTray::checkDocked()
{
    if (!m_icon || !m_icon->isVisible() || !isAvailable())
        return false;
    QWidget *widget = xembedIconWidget();
    if (!widget) {
        // A StatusNotifier host takes the icon while it is registered; an
        // XEmbed icon has no window while its tray is gone. (Elsewhere than
        // on X, Qt's own answer.)
        if (!m_xTray)
            return true;
        return m_statusNotifierIcon && statusNotifierHost();
    }
    xcb_connection_t *c = XcbSupport::qtConnection();
    const xcb_window_t window = xcb_window_t(widget->internalWinId());
    if (!c || !window || !isReparented(c, window))
        return false;
    const QSize slot = visibleSize(c, window);
    if (slot.width() >= smallestSlot && slot.height() >= smallestSlot) {
        // The host maps the icon's window, not Qt: without this the widget
        // counts as hidden and never paints its icon into the slot.
        if (!widget->isVisible())
            widget->show();
        // Qt makes a new window when the icon is offered again.
        if (TrayIconSlot *painter = TrayIconSlot::attach(widget, m_shownIcon))
            painter->fit();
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
