#include "platform/DisplayFlush.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

void flushDisplay()
{
    auto *application = qGuiApp;
    if (!application)
        return;
    if (auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t *connection = x11->connection())
            xcb_flush(connection);
    }
}
