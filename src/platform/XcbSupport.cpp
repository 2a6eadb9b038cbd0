/*
 * Finds Qt's XCB connection through its X11 native interface, and turns names into atoms with one
 * blocking InternAtom round trip each.
 */
#include "platform/XcbSupport.h"

#include <QGuiApplication>

namespace XcbSupport {

xcb_connection_t *qtConnection()
{
    // Null before the application exists and off X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name, bool onlyIfExists)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, quint16(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace XcbSupport
