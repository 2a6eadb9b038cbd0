// Start-up benchmark: the time from starting `velmorax` (as a user does: no
// OMP_THREAD_LIMIT in the environment, a fresh home, no tray, so it shows its
// editor) to the moment its first window is mapped on the X server, against
// the same measure for a bare Qt Widgets program that shows one empty window,
// built beside it. Both run on a private Xvfb without a window manager, with
// a private session bus as a desktop session has (without one, D-Bus clients
// in Qt would start a bus of their own on every start), from
// the same disk cache warmth: one untimed start of each first, then seven
// timed starts of each, alternated; medians are compared. Each started
// program is ended before the next start. The update check of velmorax goes
// to a closed loopback port, its account to another.
//
// Last line: "startup: <ms> ms = <ratio>x bare-qt".
#include "BenchSupport.h"
#include "BenchXvfb.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 7;

// Starts Xvfb on $VELMORAX_BENCH_DISPLAY (e.g. ":174") when it is set, else
// on a free display the server picks (it names it through -displayfd).
bool startXvfb(QProcess *server, QString *display)
{
    const QString fixed = qEnvironmentVariable("VELMORAX_BENCH_DISPLAY");
    if (!fixed.isEmpty()) {
        server->setProgram(QStringLiteral("Xvfb"));
        server->setArguments({fixed, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server->setProcessChannelMode(QProcess::ForwardedChannels);
        server->start();
        if (!server->waitForStarted(5000))
            return false;
        *display = fixed;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + fixed.mid(1);
        for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
            QThread::msleep(50);
        return QFile::exists(socket);
    }
    *display = bench::startXvfb(server, QStringLiteral("1920x1080x24"));
    return !display->isEmpty();
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

// Watches the root window for maps of top-level windows.
class MapWatch
{
public:
    explicit MapWatch(const QByteArray &display)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~MapWatch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool ok() const { return m_ok; }

    // Drops the events of earlier runs.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // Waits for a map of a window on the root; false after timeoutMs.
    bool waitForMap(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped)
                    return true;
            }
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return false;
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ok = false;
};

// Starts the program, returns the milliseconds to its first mapped window
// (negative on failure), then ends it.
double timeToFirstWindow(MapWatch &watch, const QString &program, const QProcessEnvironment &env)
{
    watch.drain();
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    const bool mapped = process.waitForStarted(10000) && watch.waitForMap(30000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (process.state() != QProcess::NotRunning) {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    return mapped ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString benchDir = QCoreApplication::applicationDirPath();
    const QString bare = benchDir + QStringLiteral("/bench_startup_bare_qt");

    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("Velmorax"));
    if (!copyTree(QStringLiteral(VELMORAX_RUNTIME_DIR), runtime)) {
        std::fprintf(stderr, "bench_startup: cannot copy %s\n", VELMORAX_RUNTIME_DIR);
        return 1;
    }
    QFile infoFile(runtime + QStringLiteral("/Info.json"));
    if (!infoFile.open(QIODevice::ReadOnly))
        return 1;
    QJsonObject info = QJsonDocument::fromJson(infoFile.readAll()).object();
    infoFile.close();
    info.insert(QStringLiteral("VelmoraxUpdateManifestURL"), QStringLiteral("http://127.0.0.1:1/latest.json"));
    info.insert(QStringLiteral("VelmoraxSupabaseURL"), QStringLiteral("http://127.0.0.1:1"));
    if (!infoFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    infoFile.write(QJsonDocument(info).toJson());
    infoFile.close();

    QProcess xvfb;
    QString display;
    if (!startXvfb(&xvfb, &display)) {
        std::fprintf(stderr, "bench_startup: cannot start Xvfb\n");
        return 1;
    }
    MapWatch watch(display.toLocal8Bit());
    if (!watch.ok()) {
        std::fprintf(stderr, "bench_startup: cannot reach %s\n", qPrintable(display));
        return 1;
    }

    // The session bus of the desktop the programs run on.
    QProcess bus;
    bus.setProgram(QStringLiteral("dbus-daemon"));
    bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    bus.start();
    QString busAddress;
    if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000))
        busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    if (busAddress.isEmpty()) {
        std::fprintf(stderr, "bench_startup: cannot start dbus-daemon\n");
        return 1;
    }

    const QString home = dir.filePath(QStringLiteral("home"));
    for (const char *sub : {"config", "cache", "data", "runtime"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("VELMORAX_SUPABASE_URL"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);

    const QString velmorax = runtime + QStringLiteral("/velmorax");
    // Untimed: loads both programs' libraries into the page cache.
    if (timeToFirstWindow(watch, bare, env) < 0 || timeToFirstWindow(watch, velmorax, env) < 0) {
        std::fprintf(stderr, "bench_startup: a program did not map a window within 30 s\n");
        return 1;
    }
    std::vector<double> bareTimes;
    std::vector<double> velmoraxTimes;
    for (int run = 0; run < kRuns; ++run) {
        const double b = timeToFirstWindow(watch, bare, env);
        const double v = timeToFirstWindow(watch, velmorax, env);
        if (b < 0 || v < 0) {
            std::fprintf(stderr, "bench_startup: a program did not map a window within 30 s\n");
            return 1;
        }
        bareTimes.push_back(b);
        velmoraxTimes.push_back(v);
        std::printf("run %d: bare-qt %.0f ms, velmorax %.0f ms\n", run + 1, b, v);
        std::fflush(stdout);
    }
    const double bareMs = bench::median(bareTimes);
    const double velmoraxMs = bench::median(velmoraxTimes);
    std::printf("bare-qt: %.0f ms (median of %d)\n", bareMs, kRuns);
    std::printf("startup: %.0f ms = %.2fx bare-qt\n", velmoraxMs, velmoraxMs / bareMs);
    bus.terminate();
    bus.waitForFinished(5000);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
