// Session benchmark: the built velmorax as a user runs it, signed in, so every
// capture is a real one. A private Xvfb of 2880 x 1800 shows the desktop
// fixture as its root picture; a session bus of its own with an unlocked
// keyring holds the account session, made on the account server this
// benchmark starts. Then the full-screen hot key (Control+Shift+3) is pressed
// through XTest, one capture at a time, and the time from the key press to
// the MapNotify of that capture's new quick-preview window is taken (the
// capture's 120 ms pause, the grab, the files and the preview all inside it).
// The program's resident memory is read from /proc after the 30th and the
// 60th capture, and its peak at the end. There is no baseline side: the
// figures are held against fixed goals.
//
// Last line: session: preview <median> ms (p95 <ms>), rss30 <MB> MB, rss60 <MB> MB, peak <MB> MB
#include "BenchSupport.h"
#include "BenchXvfb.h"
#include "account/VelmoraxAuthSession.h"
#include "account/VelmoraxAuthUser.h"
#include "support/RootPicture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

// Timed captures after the warm-up; main reads resident memory after capture 30 through a literal
// 30, so that reading is the halfway point only while this stays 60.
constexpr int kCaptures = 60;
// Untimed captures before the figures; main aborts only when the last of these shows no preview,
// so earlier ones may fail while the program is still starting.
constexpr int kWarmUpCaptures = 3;
// Per-capture wait for the preview window; a capture that reaches it is counted as missed and kept
// out of the latencies.
constexpr int kPreviewTimeoutMs = 15000;
// Compared exactly with the _NET_WM_NAME of each newly mapped window, so the preview must set that
// title before or when it is mapped.
const QString kPreviewTitle = QStringLiteral("Velmorax Quick Capture");

// Ends the process with std::_Exit(1), which skips destructors and atexit handlers; children
// already started stay up unless the caller stopped them first, which is why main switches to
// stopAndFail once the keyring and servers exist.
[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "bench_session: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(1);
}

// Environment handed to every child started here; main fills it from the system environment and
// adjusts it before any child starts.
QProcessEnvironment g_environment;

// Sets the variable both in this process, so xcb_connect(nullptr) in Display sees DISPLAY, and in
// the children's environment.
void setEnvironment(const QString &name, const QString &value)
{
    qputenv(name.toUtf8().constData(), value.toUtf8());
    g_environment.insert(name, value);
}

// A session bus of our own; returns the daemon's pid, or 0.
qint64 startSessionBus()
{
    // With --fork the started process exits once the daemon is running, so waitForFinished returns
    // while the bus stays up; both prints go to standard output, read here as the address on the
    // first line and the pid on the second.
    QProcess bus;
    bus.setProcessEnvironment(g_environment);
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--fork"),
                                              QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    if (!bus.waitForFinished(10000) || bus.exitCode() != 0)
        return 0;
    const QList<QByteArray> lines = bus.readAllStandardOutput().split('\n');
    if (lines.size() < 2)
        return 0;
    // Exported so the keyring, dbus-send, secret-tool and the program all join this bus and none
    // other; the pid is returned because the forked daemon is no QProcess child, and stopAll kills
    // it by that pid.
    setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(lines.at(0).trimmed()));
    return lines.at(1).trimmed().toLongLong();
}

bool startKeyring(QProcess *keyring)
{
    keyring->setProcessEnvironment(g_environment);
    // Merged output lets main put the daemon's messages into its failure text.
    keyring->setProcessChannelMode(QProcess::MergedChannels);
    keyring->start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!keyring->waitForStarted(5000))
        return false;
    // The password that --unlock reads from standard input; closing the write channel marks the
    // end of that input.
    keyring->write("bench-session-keyring");
    keyring->waitForBytesWritten(5000);
    keyring->closeWriteChannel();
    // Wait until the daemon owns the secrets name. Asking the service itself
    // earlier would make the bus start a second, locked keyring daemon.
    for (int i = 0; i < 100; ++i) {
        QProcess probe;
        probe.setProcessEnvironment(g_environment);
        // NameHasOwner is answered by the bus daemon itself, so probing never activates a secrets
        // service; success is found as the text "boolean true" in the printed reply.
        probe.start(QStringLiteral("dbus-send"),
                    {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
        if (probe.waitForFinished(3000) && probe.readAllStandardOutput().contains("boolean true"))
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString startAccountServer(QProcess *server, const QString &folder, const QString &key)
{
    const QString ready = folder + QStringLiteral("/ready");
    QProcessEnvironment environment = g_environment;
    // The same key goes to the sign-up request's apikey header and to the program, so all three
    // sides agree.
    environment.insert(QStringLiteral("VELMORAX_SUPABASE_PUBLISHABLE_KEY"), key);
    server->setProcessEnvironment(environment);
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The database lives in the temporary work folder, so each run starts with no accounts and the
    // one sign-up cannot collide with an existing user.
    server->start(QStringLiteral(VELMORAX_ACCOUNT_SERVER),
                  {QStringLiteral("--database"), folder + QStringLiteral("/accounts.sqlite"),
                   QStringLiteral("--ready-file"), ready, QStringLiteral("--pbkdf2-iterations"),
                   QStringLiteral("1000")});
    // The server writes its URL to the ready file; polled up to 100 times at 100 ms, about 10 s,
    // and an empty first line counts as not written yet.
    for (int i = 0; i < 100; ++i) {
        QFile file(ready);
        if (file.open(QIODevice::ReadOnly)) {
            const QString url = QString::fromUtf8(file.readLine()).trimmed();
            if (!url.isEmpty())
                return url;
        }
        QThread::msleep(100);
    }
    return {};
}

// Signs a new user up and returns the session as the program keeps it.
QByteArray signUp(const QString &url, const QString &key)
{
    // A local event loop runs until the reply finishes or 20 s pass; on the time-out the reply's
    // readable data, if any, is parsed, and an answer without a user or a string access_token
    // gives an empty result.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(url + QStringLiteral("/auth/v1/signup")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", key.toUtf8());
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("bench@example.com")},
                                                      {QStringLiteral("password"), QStringLiteral("bench-password")}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply *reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    const auto user = VelmoraxAuthUser::fromJson(answer.value(QStringLiteral("user")));
    if (!user || !answer.value(QStringLiteral("access_token")).isString())
        return {};
    // The expiry is now plus expires_in seconds, 3600 when that field is absent or not a number:
    // expires_in 600 gives ten minutes from now; a missing refresh_token becomes an empty string.
    VelmoraxAuthSession session{answer.value(QStringLiteral("access_token")).toString(),
                                answer.value(QStringLiteral("refresh_token")).toString(),
                                QDateTime::currentDateTimeUtc().addSecs(
                                    qint64(answer.value(QStringLiteral("expires_in")).toDouble(3600))),
                                *user};
    return session.toJson().toJson();
}

// Stores the session where the program looks for it: the keyring item with
// its schema's name and the service and account attributes.
bool storeSession(const QByteArray &session)
{
    QProcess store;
    store.setProcessEnvironment(g_environment);
    // secret-tool takes the attributes as name and value pairs and reads the secret itself from
    // standard input, hence the write and close below.
    store.start(QStringLiteral("secret-tool"),
                {QStringLiteral("store"), QStringLiteral("--label=Velmorax account session"),
                 QStringLiteral("xdg:schema"), QStringLiteral("com.velmorax.GenericPassword"),
                 QStringLiteral("service"), QStringLiteral("com.velmorax.auth"), QStringLiteral("account"),
                 QStringLiteral("supabase-session")});
    if (!store.waitForStarted(5000))
        return false;
    store.write(session);
    store.waitForBytesWritten(5000);
    store.closeWriteChannel();
    // Success needs a normal end within 10 s with exit code 0.
    return store.waitForFinished(10000) && store.exitCode() == 0;
}

// Resident and peak resident memory of a process, in MB.
double memoryMb(qint64 pid, const char *field)
{
    // The reading fails with -1 when the process is gone or the field is absent.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// A direct xcb connection of its own to the Xvfb, used to inject the hot key and to watch for
// top-level windows being mapped; main builds it before starting the program so no MapNotify of
// the program's windows is missed.
class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail(QStringLiteral("cannot connect to the X server"));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Substructure notification on the root delivers a MapNotify for each window mapped as its
        // child, that is, each top-level window.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_symbols = xcb_key_symbols_alloc(m_connection);
        xcb_flush(m_connection);
    }
    ~Display()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    // Presses and releases Control+Shift+key through XTest.
    void pressHotKey(xcb_keysym_t key)
    {
        // A keysym with no keycode gives 0; presses go Control, Shift, then the key, releases in
        // reverse, so both modifiers are held while the key goes down and up.
        const xcb_keycode_t control = keycode(XK_Control_L), shift = keycode(XK_Shift_L), main = keycode(key);
        for (xcb_keycode_t code : {control, shift, main})
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (xcb_keycode_t code : {main, shift, control})
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // xcb buffers requests; without the flush the fake input would not reach the server.
        xcb_flush(m_connection);
    }

    // Waits for the MapNotify of a window with the given title that was
    // never mapped before; returns it, or XCB_NONE on time-out.
    xcb_window_t waitForNewWindow(const QString &title, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        // Events are taken without blocking; when none is queued, poll waits up to 5 ms on the
        // socket before the time-out is checked again.
        while (timer.elapsed() < timeoutMs) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                poll(&readable, 1, 5);
                continue;
            }
            xcb_window_t window = XCB_NONE;
            // The mask clears the bit that marks events sent through SendEvent, so such MapNotify
            // events count too.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            free(event);
            // Every mapped window is recorded before its title is read, so each window is judged
            // once, at its first MapNotify seen here, across all calls.
            if (window == XCB_NONE || m_seen.count(window))
                continue;
            m_seen.insert(window);
            if (titleOf(window) == title)
                return window;
        }
        return XCB_NONE;
    }

    void drainEvents()
    {
        // Called before each hot key: windows mapped up to now go into the seen set, so the
        // following wait counts only windows mapped after the key press.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                m_seen.insert(reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
            free(event);
        }
    }

private:
    xcb_keycode_t keycode(xcb_keysym_t symbol)
    {
        // The returned array is allocated and must be freed; only its first keycode is used.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        return code;
    }

    QString titleOf(xcb_window_t window)
    {
        // The atoms are interned on every call, 12 and 11 being the lengths of the two names;
        // only_if_exists 0 creates them if needed.
        const xcb_intern_atom_cookie_t nameCookie = xcb_intern_atom(m_connection, 0, 12, "_NET_WM_NAME");
        const xcb_intern_atom_cookie_t utf8Cookie = xcb_intern_atom(m_connection, 0, 11, "UTF8_STRING");
        xcb_intern_atom_reply_t *name = xcb_intern_atom_reply(m_connection, nameCookie, nullptr);
        xcb_intern_atom_reply_t *utf8 = xcb_intern_atom_reply(m_connection, utf8Cookie, nullptr);
        QString title;
        if (name && utf8) {
            // Asks for at most 256 32-bit units, 1024 bytes, of type UTF8_STRING; a property of
            // another type or an absent one yields an empty value and so an empty title.
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, name->atom, utf8->atom, 0, 256), nullptr);
            if (property) {
                title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(property)),
                                          xcb_get_property_value_length(property));
                free(property);
            }
        }
        free(name);
        free(utf8);
        return title;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_key_symbols_t *m_symbols = nullptr;
    // Every window ever mapped while watched; it only grows.
    std::set<xcb_window_t> m_seen;
};

// The newest capture file in the program's cache folder, or empty.
QString newestCapture(const QString &cacheFolder)
{
    // QDir::Time sorts by modification time, newest first, so the first entry is the latest
    // capture file.
    const QFileInfoList files = QDir(cacheFolder + QStringLiteral("/Velmorax"))
                                    .entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// Nearest-rank percentile on a sorted copy: for 60 values and 0.95, ceil(57) - 1 = 56, the 57th
// smallest; the index is clamped to the last value, and main calls this only with a non-empty
// list.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = size_t(std::ceil(fraction * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString fixture = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    if (fixture.isEmpty())
        fail(QStringLiteral("the desktop fixture was not found (set VELMORAX_FIXTURES)"));
    // Each tool is looked up on PATH before anything starts, so a missing one fails with its name
    // instead of a later time-out.
    for (const char *tool : {"Xvfb", "dbus-daemon", "gnome-keyring-daemon", "secret-tool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            fail(QStringLiteral("%1 is missing (scripts/install-deps installs it)").arg(QLatin1String(tool)));
    }

    QTemporaryDir work;
    if (!work.isValid())
        fail(QStringLiteral("no temporary folder"));
    g_environment = QProcessEnvironment::systemEnvironment();
    // Home, config, data, cache and runtime folders all inside the temporary folder, so the
    // program and the keyring start from empty state.
    for (const char *name : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(work.filePath(QString::fromLatin1(name)));
    // Owner-only access, the mode the XDG base directory rules require of a runtime folder.
    QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnvironment(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
    setEnvironment(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    setEnvironment(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("data")));
    setEnvironment(QStringLiteral("XDG_CACHE_HOME"), work.filePath(QStringLiteral("cache")));
    setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
    // Removed only from the children's environment: the program picks its platform from DISPLAY,
    // and its URL is the one main adds once the account server is up.
    g_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    g_environment.remove(QStringLiteral("VELMORAX_SUPABASE_URL"));

    QProcess xvfb;
    // -noreset keeps the server from resetting when its last client disconnects, which would drop
    // the root picture set below.
    const QString display = bench::startXvfb(&xvfb, QStringLiteral("2880x1800x24"), {QStringLiteral("-noreset")});
    if (display.isEmpty())
        fail(QStringLiteral("Xvfb did not start"));
    setEnvironment(QStringLiteral("DISPLAY"), display);
    QString error;
    // A real capture then holds the fixture's pixels; the check after the warm-up relies on this.
    if (!testsupport::showOnRootWindow(QImage(fixture), &error))
        fail(QStringLiteral("cannot show the fixture: ") + error);

    const qint64 busPid = startSessionBus();
    if (busPid <= 0)
        fail(QStringLiteral("the session bus did not start"));
    QProcess keyring;
    QProcess accountServer;
    QProcess program;
    // Stops the program first, then the account server and keyring, then the bus by pid, and Xvfb
    // last; each child gets 3 s after terminate before it is killed.
    auto stopAll = [&] {
        for (QProcess *process : {&program, &accountServer, &keyring}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished(3000);
                }
            }
        }
        ::kill(pid_t(busPid), SIGTERM);
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    };
    // fail does not return, so code after each stopAndFail runs only on success.
    auto stopAndFail = [&](const QString &why) {
        stopAll();
        fail(why);
    };
    if (!startKeyring(&keyring))
        stopAndFail(QStringLiteral("the keyring did not start (state %1, exit %2): ").arg(int(keyring.state())).arg(keyring.exitCode()) + QString::fromUtf8(keyring.readAll()));

    const QString key = QStringLiteral("bench-session-key");
    const QString url = startAccountServer(&accountServer, work.path(), key);
    if (url.isEmpty())
        stopAndFail(QStringLiteral("the account server did not start"));
    const QByteArray session = signUp(url, key);
    if (session.isEmpty())
        stopAndFail(QStringLiteral("signing up on the account server failed"));
    if (!storeSession(session))
        stopAndFail(QStringLiteral("the session could not be stored in the keyring"));

    // Connects before the program starts, so the editor's MapNotify is already watched for.
    Display x11;
    QProcessEnvironment environment = g_environment;
    environment.insert(QStringLiteral("VELMORAX_SUPABASE_URL"), url);
    environment.insert(QStringLiteral("VELMORAX_SUPABASE_PUBLISHABLE_KEY"), key);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program's standard output is discarded and its errors are forwarded, so stdout here
    // carries only the result lines.
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QStringLiteral(VELMORAX_PROGRAM), {});
    if (!program.waitForStarted(10000))
        stopAndFail(QStringLiteral("velmorax did not start"));
    // The pid is kept for the /proc memory readings.
    const qint64 pid = program.processId();
    // The editor is the first new window titled "Velmorax"; up to 30 s are allowed for the
    // program's start-up.
    if (x11.waitForNewWindow(QStringLiteral("Velmorax"), 30000) == XCB_NONE)
        stopAndFail(QStringLiteral("the editor window did not appear"));

    // The timer starts before the key is injected, so the figure includes the key's delivery; on a
    // time-out it still returns about 15000 ms, which the loop prints but keeps out of the
    // latencies.
    auto capture = [&](double *milliseconds) {
        x11.drainEvents();
        QElapsedTimer timer;
        timer.start();
        x11.pressHotKey(XK_3);
        const bool shown = x11.waitForNewWindow(kPreviewTitle, kPreviewTimeoutMs) != XCB_NONE;
        *milliseconds = double(timer.nsecsElapsed()) / 1e6;
        // Let the capture's housekeeping (history, editor, redaction) finish,
        // as a user pausing between two captures would.
        QThread::msleep(700);
        return shown;
    };

    // Warm-up: the program lists the screens and registers its hot keys
    // after start; the first capture may come too early for them.
    QThread::sleep(2);
    double ignored = 0;
    for (int i = 0; i < kWarmUpCaptures; ++i) {
        if (!capture(&ignored) && i == kWarmUpCaptures - 1)
            stopAndFail(QStringLiteral("no quick preview appeared after the hot key"));
    }
    // A real capture is the fixture; a simulated one is a made-up picture.
    const QString takenPath = newestCapture(work.filePath(QStringLiteral("cache")));
    const QImage taken(takenPath);
    const QImage expected = QImage(fixture).convertToFormat(QImage::Format_RGB32);
    // (Away from the screen's centre, where the pointer is drawn in.)
    const QImage takenRgb = taken.convertToFormat(QImage::Format_RGB32);
    const bool sameSize = taken.size() == expected.size();
    // Both sample points lie inside the 2880 x 1800 fixture, far from its centre at 1440, 900.
    if (!sameSize || takenRgb.pixel(200, 150) != expected.pixel(200, 150)
        || takenRgb.pixel(2500, 1600) != expected.pixel(2500, 1600))
        stopAndFail(QStringLiteral("the captures are not real screen captures (not signed in?): \"%1\" is %2 x %3")
                        .arg(takenPath)
                        .arg(taken.width())
                        .arg(taken.height()));

    std::vector<double> latencies;
    double rss30 = 0;
    int missed = 0;
    // Numbering from 1 makes rss30 the reading after the 30th capture; every capture, missed or
    // not, prints a progress line with the current resident memory to stderr.
    for (int i = 1; i <= kCaptures; ++i) {
        double milliseconds = 0;
        if (capture(&milliseconds))
            latencies.push_back(milliseconds);
        else
            ++missed;
        if (i == 30)
            rss30 = memoryMb(pid, "VmRSS:");
        std::fprintf(stderr, "capture %d: %.0f ms, rss %.0f MB\n", i, milliseconds, memoryMb(pid, "VmRSS:"));
    }
    const double rss60 = memoryMb(pid, "VmRSS:");
    // VmHWM is the kernel's high-water mark of resident memory, read before stopAll while the
    // process still exists.
    const double peak = memoryMb(pid, "VmHWM:");
    stopAll();
    if (latencies.empty())
        fail(QStringLiteral("no capture showed its preview"));
    if (missed > 0)
        std::printf("%d of %d captures showed no preview within %d ms\n", missed, kCaptures, kPreviewTimeoutMs);
    std::printf("session: preview %.0f ms (p95 %.0f ms), rss30 %.0f MB, rss60 %.0f MB, peak %.0f MB\n",
                bench::median(latencies), percentile(latencies, 0.95), rss30, rss60, peak);
    // Any missed capture gives exit code 1, though the figures above are still printed.
    return missed == 0 ? 0 : 1;
}
