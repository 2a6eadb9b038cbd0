// A program that sets up its logging as Velmorax does, then prints as a
// library would (a line to the C library's stderr in two pieces, a warning
// in Qt's default category) and as the program does (its own category).
// Then, by its argument: "abort" aborts; "crash" crashes; "exit" is ended by
// a library's exit(1); "pipe" writes to a pipe whose reader has gone and
// says that the write failed; "x11" shows a window on the X server, says
// "ready <window id>" on its output and runs until the server drops it.

#include "platform/LibraryLog.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcChild, "velmorax.child", QtWarningMsg)

int main(int argc, char *argv[])
{
    LibraryLog::install();
    LibraryLog::MainRun run;
    const QByteArray how = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    std::unique_ptr<QCoreApplication> app;
    if (how == "x11")
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    std::fprintf(stderr, "a library's ");
    std::fprintf(stderr, "line\n");
    qWarning("a library's Qt warning");
    qCWarning(lcChild, "our own warning");
    if (how == "abort")
        std::abort();
    if (how == "crash")
        std::raise(SIGSEGV);
    if (how == "exit")
        std::exit(1);
    if (how == "pipe") {
        int ends[2];
        if (::pipe(ends) != 0)
            return 2;
        ::close(ends[0]);
        if (::write(ends[1], "x", 1) < 0 && errno == EPIPE)
            qCWarning(lcChild, "a write to a closed pipe failed");
        return 1;
    }
    if (how == "x11") {
        QWindow window;
        window.resize(200, 100);
        window.show();
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
        return app->exec();
    }
    return 0;
}
