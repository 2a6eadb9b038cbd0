#include "platform/X11SelectionWatch.h"

#include "platform/X11CompositorWatch.h"
#include "platform/X11WindowHints.h"
#include "platform/XcbSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace {

} // namespace

X11SelectionWatch::X11SelectionWatch(const QByteArray &prefix, QObject *parent) : QObject(parent), m_prefix(prefix)
{
}

X11SelectionWatch::~X11SelectionWatch()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11SelectionWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    xcb_connection_t *c = XcbSupport::qtConnection();
    if (!c)
        return;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    m_xfixesEventBase = xfixes->first_event;
    // Qt has already agreed on an XFixes version on this connection; asking
    // again is harmless and makes the selection requests valid here too.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

    const int screenNumber = X11CompositorWatch::screenNumber(qgetenv("DISPLAY"));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    const xcb_window_t root = screens.data->root;

    m_selection = X11WindowHints::screenSelection(m_prefix);
    if (m_selection == XCB_ATOM_NONE)
        return;

    // Watch first, then read the owner: an owner arriving in between is
    // still seen (as a notification after the reading).
    xcb_xfixes_select_selection_input(c, root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_owned = X11WindowHints::selectionOwned(m_selection);
    m_watching = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool X11SelectionWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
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
    m_owned = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    emit ownerChanged(m_owned);
    // Qt's own clipboard watch, and other watches, may look at the same kind of event.
    return false;
}
