#include "app/ApplicationLook.h"
#include "platform/StartupWarmUp.h"
#include "app/VelmoraxApp.h"
#include "editor/TimerCaptureMenu.h"
#include "platform/LibraryLog.h"
#include "platform/MemoryPolicy.h"
#include "platform/ModuleTextRecognizer.h"
#include "platform/RunningCopy.h"

#include <QApplication>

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

// The program's run, from the application object to the end of its event
// loop; everything it made has ended when it returns.
int runProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmorax"));
    QApplication::setOrganizationName(QStringLiteral("Velmorax"));
    QApplication::setQuitOnLastWindowClosed(false);
    // One dark look for every window, before the first one is built.
    ApplicationLook::apply(app);

    // One copy per user: a later start shows the running copy's editor and
    // ends here, before anything heavy is built.
    RunningCopy runningCopy(RunningCopy::defaultSocketPath());
    switch (runningCopy.claim()) {
    case RunningCopy::Role::first:
        break;
    case RunningCopy::Role::handedOver:
        return 0;
    case RunningCopy::Role::unanswered:
        std::fprintf(LibraryLog::terminal(), "velmorax: %s\n", qPrintable(runningCopy.errorString()));
        return 1;
    case RunningCopy::Role::withoutChannel:
        std::fprintf(LibraryLog::terminal(), "velmorax: %s; a later start will not find this copy\n",
                     qPrintable(runningCopy.errorString()));
        break;
    }

    // The bus connection and fonts load beside the building of the first
    // window, the timer label's rounded face (or what stands in for it) too.
    StartupWarmUp::begin({TimerCaptureMenu::labelFont(QGuiApplication::font())});

    // The program stays resident in the tray until "Quit Velmorax".
    VelmoraxApp velmorax;
    QObject::connect(&runningCopy, &RunningCopy::reopenRequested, &velmorax, &VelmoraxApp::reopen);
    velmorax.start();
    // The first window is up (or the program is in the tray): the image
    // plugins load beside what comes next.
    StartupWarmUp::imageFormats();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fprintf(stderr, "velmorax: no display found: set DISPLAY to an X server (Velmorax needs a desktop session).\n");
        return 1;
    }
    // Before anything else prints: a terminal shows Velmorax's own warnings only.
    LibraryLog::install();
    // Until main() returns, an exit() from elsewhere says why the program ended.
    LibraryLog::MainRun run;
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Before any thread has a heap of its own.
    MemoryPolicy::apply();

    // A text recognition that would not stop (its data on a stalled mount,
    // say) does not keep the program from ending.
    return ModuleTextRecognizer::endOfMain(runProgram(argc, argv));
}
