/*
 * Starts a private X desktop for tests: Xvfb on a display it picks itself, then an i3 or openbox
 * window manager on it, each forked into its own process group and logging into a temporary
 * folder. start() waits for the display number on a pipe and for a "ready" line the manager's
 * startup command writes into a fifo; stop(), also run by the destructor, ends both and removes
 * the folder. pauseManager() and resumeManager() freeze and continue the manager with signals.
 */
#include "support/OwnDesktop.h"

#include "support/GenerousWaits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// Set by setCurrent() and returned by current(); only the pointer is kept, the desktop is not
// owned here.
OwnDesktop *g_current = nullptr;

// Reads one line from `fd` within `ms` milliseconds; empty on time-out or end.
QByteArray readLine(int fd, int ms)
{
    // Reads a byte at a time so nothing after the newline is taken from the descriptor. A partial
    // line is returned at end of input but dropped at the time-out.
    QByteArray line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count());
        // A negative poll time-out would wait forever, hence at least 1 ms; a poll that errs or
        // times out just loops until the deadline.
        if (::poll(&pfd, 1, std::max(left, 1)) <= 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0)
            return line.isEmpty() ? QByteArray() : line;
        if (c == '\n')
            return line;
        line.append(c);
    }
    return {};
}

void endProcess(pid_t pid)
{
    // A pid of 0 or -1 would signal the caller's own process group or every process it may reach,
    // so stop()'s reset to -1 makes a later call harmless.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // Up to 100 checks 20 ms apart, about two seconds, before SIGKILL; the waits also reap the
    // child.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

QByteArray i3Config(const OwnDesktop::Options &options, const QString &readyFifo)
{
    QByteArray config;
    config += "# i3 config file (v4)\n";
    config += "font pango:DejaVu Sans 8\n";
    config += "focus_follows_mouse no\n";
    // The manager says it is ready once it runs its startup commands, which
    // it does after it has taken the screen.
    config += "exec --no-startup-id sh -c 'echo ready >" + QFile::encodeName(readyFifo) + "'\n";
    if (options.bar) {
        config += "bar {\n  position bottom\n";
        config += options.barTray ? "" : "  tray_output none\n";
        config += "}\n";
    }
    return config;
}

} // namespace

OwnDesktop *OwnDesktop::current()
{
    return g_current;
}

void OwnDesktop::setCurrent(OwnDesktop *desktop)
{
    g_current = desktop;
}

// The arguments are encoded and argv built before fork, pointing into storage, which lives until
// the exec.
pid_t OwnDesktop::spawn(const QStringList &command, const QString &display, const QString &logFile)
{
    QList<QByteArray> storage;
    for (const QString &part : command)
        storage.append(QFile::encodeName(part));
    std::vector<char *> argv;
    for (QByteArray &part : storage)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    const QByteArray displayValue = display.toLocal8Bit();
    const QByteArray log = QFile::encodeName(logFile);

    // A failed fork() returns -1 here too, so the caller then gets -1 and no process.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Child: its own process group, output to the log, the desktop's display.
    ::setpgid(0, 0);
    // Its own group lets stop() signal the manager and everything it starts with one negative pid.
    // The log is appended to, readable by the owner only.
    const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
    }
    // DISPLAY stays unset when none is given, as for Xvfb itself; exit code 127 marks a program
    // that could not be executed.
    if (!displayValue.isEmpty())
        ::setenv("DISPLAY", displayValue.constData(), 1);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

std::unique_ptr<OwnDesktop> OwnDesktop::start(const Options &options, QString *error)
{
    // A return through fail after the desktop exists destroys it, and the destructor's stop() ends
    // what was spawned and removes the folder.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<OwnDesktop>();
    };
    const QString managerProgram = options.manager == Manager::i3 ? QStringLiteral("i3") : QStringLiteral("openbox");
    for (const QString &program : {QStringLiteral("Xvfb"), managerProgram}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return fail(QStringLiteral("%1 is not installed (scripts/install-deps)").arg(program));
    }

    std::unique_ptr<OwnDesktop> desktop(new OwnDesktop);
    desktop->m_options = options;
    const QString base = QDir::tempPath() + QStringLiteral("/velmorax-own-desktop-XXXXXX");
    QByteArray pattern = QFile::encodeName(base);
    // mkdtemp() fills in the XXXXXX in place, so pattern then holds the folder's real name.
    if (!::mkdtemp(pattern.data()))
        return fail(QStringLiteral("no temporary folder"));
    desktop->m_folder = QFile::decodeName(pattern);

    // Xvfb picks a free display and writes its number to the descriptor.
    int displayPipe[2];
    if (::pipe(displayPipe) != 0)
        return fail(QStringLiteral("no pipe"));
    const QString size = QStringLiteral("%1x%2x24").arg(options.screen.width()).arg(options.screen.height());
    // -displayfd makes Xvfb write its display number to the pipe; -noreset keeps it from resetting
    // when its last client leaves.
    desktop->m_server = spawn({QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QString::number(displayPipe[1]),
                               QStringLiteral("-screen"), QStringLiteral("0"), size, QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")},
                              QString(), desktop->m_folder + QStringLiteral("/xvfb.log"));
    ::close(displayPipe[1]);
    // The parent's write end is already closed, so a Xvfb that exits without writing gives end of
    // input here instead of a wait to the deadline. A number 1 gives the display ":1".
    const QByteArray number = readLine(displayPipe[0], VELMORAX_TEST_WAIT_MS).trimmed();
    ::close(displayPipe[0]);
    if (number.isEmpty())
        return fail(QStringLiteral("Xvfb did not start"));
    desktop->m_display = QStringLiteral(":") + QString::fromLatin1(number);

    const QString fifo = desktop->m_folder + QStringLiteral("/ready");
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return fail(QStringLiteral("no fifo"));
    // Held open for reading and writing so the manager's writer never blocks.
    const int ready = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    QStringList command;
    if (options.manager == Manager::i3) {
        const QString config = desktop->m_folder + QStringLiteral("/i3.config");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(i3Config(options, fifo)) < 0)
            return fail(QStringLiteral("cannot write the i3 configuration"));
        file.close();
        command = {QStringLiteral("i3"), QStringLiteral("-c"), config};
    } else {
        // openbox runs the --startup command once it has started; the fifo path sits inside the
        // single quotes.
        command = {QStringLiteral("openbox"), QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                   QStringLiteral("sh -c 'echo ready >%1'").arg(fifo)};
    }
    desktop->m_manager = spawn(command, desktop->m_display, desktop->m_folder + QStringLiteral("/manager.log"));
    const QByteArray line = readLine(ready, VELMORAX_TEST_WAIT_MS);
    ::close(ready);
    // A time-out reads as an empty line, so it fails here like any answer other than exactly
    // "ready".
    if (line != "ready")
        return fail(QStringLiteral("%1 did not start on %2").arg(managerProgram, desktop->m_display));
    return desktop;
}

OwnDesktop::~OwnDesktop()
{
    stop();
}

void OwnDesktop::stop()
{
    if (m_manager > 0)
        ::kill(-m_manager, SIGTERM); // the manager's bar and startup commands too
    endProcess(m_manager);
    endProcess(m_server);
    // Reset so a second stop(), such as the destructor's after an explicit one, signals nothing.
    m_manager = m_server = -1;
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool OwnDesktop::pauseManager()
{
    // False without a manager, without a connection of its own to the display, or after 20 failed
    // tries; on true the manager stays stopped until resumeManager().
    if (m_manager <= 0)
        return false;
    // A manager stopped while it holds the server (around its changes) would
    // stop every client with it: it is stopped again until the server still
    // answers another client.
    xcb_connection_t *probe = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    // xcb_connect() returns a connection object even when it fails, so the error is checked and
    // the guard disconnects it on every return.
    const auto disconnect = qScopeGuard([probe] { xcb_disconnect(probe); });
    if (xcb_connection_has_error(probe))
        return false;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // An i3 that answers is between its turns.
        i3Message({QStringLiteral("nop")});
        if (::kill(m_manager, SIGSTOP) != 0)
            return false;
        const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(probe);
        xcb_flush(probe);
        pollfd pfd{xcb_get_file_descriptor(probe), POLLIN, 0};
        // A reply within 2 s shows the server still serves other clients while the manager is
        // stopped.
        if (::poll(&pfd, 1, 2000) > 0) {
            free(xcb_get_input_focus_reply(probe, cookie, nullptr));
            return true;
        }
        ::kill(m_manager, SIGCONT);
        // The reply is still read after SIGCONT so the next try starts with no answer outstanding.
        free(xcb_get_input_focus_reply(probe, cookie, nullptr));
    }
    return false;
}

bool OwnDesktop::resumeManager()
{
    return m_manager > 0 && ::kill(m_manager, SIGCONT) == 0;
}

QByteArray OwnDesktop::i3Message(const QStringList &arguments) const
{
    // Empty for openbox and on a time-out or non-zero exit, so a failure looks the same as an
    // empty answer.
    if (m_options.manager != Manager::i3)
        return {};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("i3-msg"), arguments);
    if (!process.waitForFinished(VELMORAX_TEST_WAIT_MS) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// DISPLAY and QT_QPA_PLATFORM take effect only if set before the application object is made.
// *fatal is written only when the start fails with VELMORAX_X11_REQUIRED set, so the caller must
// initialise it.
std::unique_ptr<OwnDesktop> startOwnDesktopForMain(const OwnDesktop::Options &options, bool *fatal)
{
    QString why;
    auto desktop = OwnDesktop::start(options, &why);
    if (desktop) {
        qputenv("DISPLAY", desktop->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return desktop;
    }
    if (qEnvironmentVariableIsSet("VELMORAX_X11_REQUIRED")) {
        std::fprintf(stderr, "the suite's own desktop did not start: %s\n", qPrintable(why));
        *fatal = true;
        return {};
    }
    // Without a desktop the suite runs offscreen and its X11 cases skip.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return {};
}

} // namespace testsupport
