#include "platform/OpenMpThreadLimit.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// True when Qt can reach some display: an X server, a Wayland compositor, or
// a platform chosen explicitly (offscreen for headless runs).
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything else: may start the program again with the variable set.
    OpenMpThreadLimit::ensureSetAtStart(argv);

    if (!hasDisplay()) {
        std::fprintf(stderr, "velmorax: no display found: set DISPLAY to an X server (Velmorax needs a desktop session).\n");
        return 1;
    }
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmorax"));
    QApplication::setOrganizationName(QStringLiteral("Velmorax"));
    QApplication::setQuitOnLastWindowClosed(false);

    // The application shell is not wired yet: start, then leave cleanly.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
