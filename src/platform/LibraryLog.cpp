#include "platform/LibraryLog.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/types.h>
#include <unistd.h>

namespace {

FILE *programStderr = nullptr;
int terminalDescriptor = -1;

// Guards what the forwarder keeps between writes. Libraries may print while
// the program's statics go: nothing here has a destructor that matters.
std::mutex forwarding;

// The last bytes libraries wrote while their category was off. A library's
// last words before abort() (a failed assertion, an uncaught exception, a
// fatal error of its own) say why the program ended: they are printed then.
struct DroppedTail
{
    static constexpr size_t capacity = 4096;
    char bytes[capacity];
    // Bytes appended since the start; the tail ends at written % capacity.
    std::atomic<size_t> written{0};

    void append(const char *data, size_t size)
    {
        size_t end = written.load(std::memory_order_relaxed);
        for (size_t i = size > capacity ? size - capacity : 0; i < size; ++i)
            bytes[(end++) % capacity] = data[i];
        written.store(end, std::memory_order_release);
    }
};
DroppedTail dropped;

bool writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(terminalDescriptor, data, size);
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

// Only async-signal-safe calls.
void printDroppedTail()
{
    const size_t end = dropped.written.load(std::memory_order_acquire);
    if (end == 0)
        return;
    static const char header[] = "velmorax: what other libraries printed last:\n";
    if (!writeAll(header, sizeof header - 1))
        return;
    const size_t start = end > DroppedTail::capacity ? end - DroppedTail::capacity : 0;
    const size_t from = start % DroppedTail::capacity, to = end % DroppedTail::capacity;
    if (from < to) {
        writeAll(dropped.bytes + from, to - from);
    } else if (writeAll(dropped.bytes + from, DroppedTail::capacity - from)) {
        writeAll(dropped.bytes, to);
    }
    if (dropped.bytes[(end - 1) % DroppedTail::capacity] != '\n')
        writeAll("\n", 1);
}

void say(const char *line)
{
    writeAll(line, std::strlen(line));
}

// The program ends by a signal of its own making: from abort() (or SIGABRT
// from another process) or a crash. It says so and gives the last words,
// then the default action follows (the program ends, with a core file where
// enabled).
void onFatalSignal(int signal)
{
    switch (signal) {
    case SIGABRT:
        say("velmorax: the program aborted\n");
        break;
    case SIGSEGV:
        say("velmorax: the program crashed (segmentation fault)\n");
        break;
    case SIGBUS:
        say("velmorax: the program crashed (bus error)\n");
        break;
    case SIGFPE:
        say("velmorax: the program crashed (arithmetic error)\n");
        break;
    case SIGILL:
        say("velmorax: the program crashed (illegal instruction)\n");
        break;
    default:
        break;
    }
    printDroppedTail();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A write to a socket or pipe whose other end has gone fails with EPIPE
// rather than ending the program: the X server that drops the program may
// close its socket between libxcb's poll and its write, and the library then
// sees the broken connection and ends the program as it says. A handler, not
// SIG_IGN: programs started from this one get the default action back.
void onBrokenPipe(int)
{
}

// Set once main() returns: the program ended itself.
std::atomic<bool> endedByMain{false};

// exit() called while main() still runs came from a library: Qt's X11
// support calls exit(1) when its connection to the X server breaks, having
// said why in a warning of its default category.
void onExit()
{
    if (endedByMain.load())
        return;
    say("velmorax: a library ended the program\n");
    printDroppedTail();
}

// Whether the rules show the warnings of Qt's default category. The
// category keeps its warnings on whatever they say: hidden ones go to the
// last words, where "The X11 connection broke" says why exit() came.
std::atomic<bool> defaultWarningsShown{true};
QLoggingCategory::CategoryFilter rulesFilter = nullptr;

void keepDefaultWarnings(QLoggingCategory *category)
{
    if (rulesFilter)
        rulesFilter(category);
    if (std::strcmp(category->categoryName(), "default") == 0) {
        defaultWarningsShown = category->isWarningEnabled();
        category->setEnabled(QtWarningMsg, true);
    }
}

void keepDropped(const QByteArray &line)
{
    const std::lock_guard lock(forwarding);
    dropped.append(line.constData(), size_t(line.size()));
}

// Text that libraries write to `stderr`, cut into lines. Pieces of a line
// (a prefix, then the rest) are gathered until its line break.
ssize_t forwardLibraryText(void *, const char *data, size_t size)
{
    QList<QByteArray> lines;
    {
        const std::lock_guard lock(forwarding);
        if (!LibraryLog::category().isDebugEnabled()) {
            dropped.append(data, size);
            return ssize_t(size);
        }
        static auto *pending = new QByteArray;
        pending->append(data, qsizetype(size));
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            lines.append(pending->first(end));
            pending->remove(0, end + 1);
        }
    }
    for (const QByteArray &line : lines)
        qCDebug(LibraryLog::category()).noquote() << QString::fromLocal8Bit(line);
    return ssize_t(size);
}

// Qt's own way of printing a message on a console, to the program's
// standard error rather than to whatever `stderr` is now.
void writeToTerminal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString line = qFormatLogMessage(type, context, message);
    // A message pattern that gives nothing prints nothing.
    if (line.isNull())
        return;
    if (type == QtWarningMsg && !defaultWarningsShown.load() && context.category
        && std::strcmp(context.category, "default") == 0) {
        keepDropped(line.toLocal8Bit() + '\n');
        return;
    }
    std::fprintf(LibraryLog::terminal(), "%s\n", line.toLocal8Bit().constData());
    std::fflush(LibraryLog::terminal());
}

} // namespace

void LibraryLog::install()
{
    if (programStderr)
        return;
    if (!category().isDebugEnabled()) {
        // Critical messages stay: a library about to fail hard says why.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n"
                                                        "*.info=false\n"
                                                        "*.warning=false\n"
                                                        "velmorax.*.warning=true\n"));
        rulesFilter = QLoggingCategory::installFilter(keepDefaultWarnings);
    }
    FILE *libraries = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, forwardLibraryText, nullptr, nullptr});
    if (!libraries)
        return;
    // Each write reaches the forwarder at once, as writes to stderr do.
    std::setvbuf(libraries, nullptr, _IONBF, 0);
    programStderr = stderr;
    terminalDescriptor = fileno(programStderr);
    qInstallMessageHandler(writeToTerminal);
    struct sigaction fatalAction = {};
    fatalAction.sa_handler = onFatalSignal;
    sigemptyset(&fatalAction.sa_mask);
    fatalAction.sa_flags = SA_RESETHAND;
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(signal, &fatalAction, nullptr);
    struct sigaction pipeAction = {};
    pipeAction.sa_handler = onBrokenPipe;
    sigemptyset(&pipeAction.sa_mask);
    pipeAction.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &pipeAction, nullptr);
    std::atexit(onExit);
    // The C library lets a program point its standard streams elsewhere.
    stderr = libraries;
}

LibraryLog::MainRun::~MainRun()
{
    endedByMain = true;
}

FILE *LibraryLog::terminal()
{
    return programStderr ? programStderr : stderr;
}
