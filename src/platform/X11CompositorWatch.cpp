#include "platform/X11CompositorWatch.h"

#include "platform/X11WindowHints.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11CompositorWatch::X11CompositorWatch(QObject *parent) : CompositorWatch(parent) {}

void X11CompositorWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    watch();
}

bool X11CompositorWatch::isActive() const
{
    // A panel built before the watch started still gets the true answer.
    if (!m_started)
        const_cast<X11CompositorWatch *>(this)->start();
    return m_active;
}

void X11CompositorWatch::watch()
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    m_xfixesEventBase = xfixes->first_event;
    // Qt has already agreed on an XFixes version on this connection; asking
    // again is harmless and makes the selection requests valid here too.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

    int screenNumber = X11CompositorWatch::screenNumber(qgetenv("DISPLAY"));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    const xcb_window_t root = screens.data->root;

    m_selection = X11WindowHints::screenSelection("_NET_WM_CM_");
    if (m_selection == XCB_ATOM_NONE)
        return;

    // Watch first, then read the owner: a manager starting in between is
    // still seen (as a notification after the reading).
    xcb_xfixes_select_selection_input(c, root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_active = X11WindowHints::selectionOwned(m_selection);
    m_watching = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11CompositorWatch::~X11CompositorWatch()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

int X11CompositorWatch::screenNumber(const QByteArray &displayName)
{
    const int colon = displayName.lastIndexOf(':');
    const int dot = displayName.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int number = displayName.mid(dot + 1).toInt(&ok);
    return ok && number >= 0 ? number : 0;
}

bool X11CompositorWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    if (notify->selection != m_selection)
        return false;
    // A new owner, or the old one gone (its window destroyed, its client closed).
    setActive(notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE);
    // Qt's own clipboard watch may look at the same kind of event.
    return false;
}

void X11CompositorWatch::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit isActiveChanged(active);
}
