/*
 * Judges capture access on X11 from the session type and a one-pixel test grab; request adds
 * nothing to preflight, and probe reruns the same test on a zero-delay timer and reports either
 * Qt's screen count or a failure.
 */
#include "platform/ScreenCaptureAccess.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// A 1 × 1 grab of the primary screen's root window through Qt's own X
// connection: it fails when the server refuses to hand out pixels.
bool smallGrabWorks()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QPixmap pixel = screen->grabWindow(0, 0, 0, 1, 1);
    return !pixel.isNull() && pixel.width() >= 1 && pixel.height() >= 1;
}

} // namespace

bool X11ScreenCaptureAccess::isX11Session()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // A set WAYLAND_DISPLAY means a Wayland session reached through XWayland, even on the xcb
    // platform.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    return qgetenv("XDG_SESSION_TYPE") != "wayland";
}

bool X11ScreenCaptureAccess::preflight()
{
    return isX11Session() && smallGrabWorks();
}

bool X11ScreenCaptureAccess::request()
{
    return preflight();
}

void X11ScreenCaptureAccess::probe(QObject *context, ProbeDone done)
{
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // With no context the timer rides on the application object; guarded keeps that case from
    // reading as a context that was destroyed.
    QTimer::singleShot(0, context ? context : qApp, [this, guard, guarded, done = std::move(done)] {
        if (guarded && !guard)
            return;
        ScreenCaptureProbeOutcome outcome;
        if (preflight())
            outcome.displayCount = int(QGuiApplication::screens().size());
        else
            outcome.failed = true;
        if (done)
            done(outcome);
    });
}
