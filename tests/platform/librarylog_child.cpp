// A program that sets up its logging as Velmorax does, then prints as a
// library would (a line to the C library's stderr in two pieces, a warning
// in Qt's default category) and as the program does (its own category).
// With the argument "abort" it then aborts.

#include "platform/LibraryLog.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcChild, "velmorax.child", QtWarningMsg)

int main(int argc, char *argv[])
{
    LibraryLog::install();
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "a library's ");
    std::fprintf(stderr, "line\n");
    qWarning("a library's Qt warning");
    qCWarning(lcChild, "our own warning");
    if (argc > 1 && std::strcmp(argv[1], "abort") == 0)
        std::abort();
    return 0;
}
