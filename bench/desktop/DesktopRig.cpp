/*
 * Builds and tears down the private desktop the benchmark runs in: a temporary work folder stands
 * in for the user's home, a hard-linked copy of the built program gets its own Info.json, and Xvfb
 * with openbox, a session bus, an unlocked keyring and the local account server are started, with
 * a signed-up session stored through secret-tool. Servers go into DesktopRig::m_processes and are
 * ended in reverse order by stopAll(), the bus by its pid. Programs under test run as Launched,
 * registered in g_live between start() and stop() so that fail() can report which had already
 * exited and end them before leaving. The constructor must come first; startSession() sets the bus
 * address and account URL that environment() and later Launched objects take up.
 */
#include "DesktopRig.h"

#include "BenchXvfb.h"
#include <xcb/xcb.h>
#include "account/VelmoraxAuthSession.h"
#include "account/VelmoraxAuthUser.h"
#include "support/RootPicture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <unistd.h>

namespace desk {

namespace {

// The rig fail() stops before exiting; set by the constructor and cleared by the destructor.
DesktopRig *g_rig = nullptr;
// Processes of Launched objects from start() until stop(); fail() walks a copy of it.
std::set<QProcess *> g_live;

// "exit code N" or "killed by signal N" for a process that ended, else
// empty. The bench runs no event loop, so the end is looked for here.
QString endOf(QProcess *process)
{
    // With no event loop, QProcess only learns of a child's exit when asked; a zero-wait
    // waitForFinished makes it check, and the state is read again.
    if (process->state() != QProcess::NotRunning)
        process->waitForFinished(0);
    if (process->state() != QProcess::NotRunning)
        return {};
    // For a crash the exit code is reported as the signal number.
    return process->exitStatus() == QProcess::CrashExit
               ? QStringLiteral("killed by signal %1").arg(process->exitCode())
               : QStringLiteral("exit code %1").arg(process->exitCode());
}

// Asks politely first: SIGTERM, then up to 5 s to exit, and only then kill() with 3 s more.
// Returns at once for a process that is not running.
void endProcess(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process->processId()), SIGTERM);
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

// Links (or copies) a folder's files into another, keeping its layout.
bool linkTree(const QString &from, const QString &to)
{
    // Each target path is the source path with the `from` prefix swapped for `to`: from "/b/run",
    // source "/b/run/lib/x.so" becomes to + "/lib/x.so".
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        // Files are hard-linked, falling back to a copy when linking fails (for example across
        // file systems); the first file that can be neither linked nor copied stops the walk with
        // false.
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0
                 && !QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace

// Reports first, then names any live program that had already ended, flushing stderr before
// anything is killed so the messages survive; then ends the launched programs, then the rig's
// servers, and leaves with _Exit(1), which runs no destructors or atexit handlers.
void fail(const QString &why)
{
    std::fprintf(stderr, "bench_desktop: %s\n", qPrintable(why));
    // A program that had ended by then explains the failure.
    for (QProcess *process : std::set<QProcess *>(g_live)) {
        const QString ending = endOf(process);
        if (!ending.isEmpty())
            std::fprintf(stderr, "bench_desktop: %s had ended before (%s)\n", qPrintable(process->program()),
                         qPrintable(ending));
    }
    std::fflush(stderr);
    for (QProcess *process : std::set<QProcess *>(g_live))
        endProcess(process);
    if (g_rig)
        g_rig->stopAll();
    std::_Exit(1);
}

// Progress line in printf style; flushed at once so it appears in order with the children's
// output.
void note(const char *format, ...)
{
    va_list values;
    va_start(values, format);
    std::vfprintf(stderr, format, values);
    va_end(values);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

DesktopRig::DesktopRig()
{
    // Registered before any check so that a fail() in the constructor can already stop the rig.
    g_rig = this;
    if (!m_work.isValid())
        fail(QStringLiteral("no temporary folder"));
    // Every tool the rig needs must be on PATH; the first missing one ends the benchmark with the
    // install hint.
    for (const char *tool : {"Xvfb", "openbox", "dbus-daemon", "gnome-keyring-daemon", "secret-tool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            fail(QStringLiteral("%1 is missing (apt-get install xvfb openbox dbus gnome-keyring libsecret-tools)")
                     .arg(QLatin1String(tool)));
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"home", "config", "data", "cache", "runtime", "out"})
        QDir().mkpath(path(QString::fromLatin1(name)));
    // XDG_RUNTIME_DIR is set to a folder that only its owner may read, write or enter.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // From here on HOME and the XDG folders point into the work folder, both for this process and
    // for every child started with m_environment.
    setEnvironment(QStringLiteral("HOME"), path(QStringLiteral("home")));
    setEnvironment(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    setEnvironment(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    setEnvironment(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    // As a user starts it: no test switches, no thread limits.
    for (const char *name : {"QT_QPA_PLATFORM", "VELMORAX_SUPABASE_URL", "VELMORAX_SUPABASE_PUBLISHABLE_KEY",
                             "OMP_THREAD_LIMIT", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"})
        m_environment.remove(QString::fromLatin1(name));
    // Runs last, as it needs the work folder and the cleaned environment.
    copyProgram();
}

DesktopRig::~DesktopRig()
{
    // Clears g_rig after stopping, so a later fail() does not reach a destroyed rig.
    stopAll();
    g_rig = nullptr;
}

void DesktopRig::setEnvironment(const QString &name, const QString &value)
{
    // Set in this process too, not only for children.
    qputenv(name.toUtf8().constData(), value.toUtf8());
    m_environment.insert(name, value);
}

void DesktopRig::copyProgram()
{
    const QString folder = path(QStringLiteral("Velmorax"));
    // The runtime folder is hard-linked into the work folder, so the copy shares its files with
    // the build until one is replaced.
    if (!linkTree(QStringLiteral(VELMORAX_RUNTIME_DIR), folder))
        fail(QStringLiteral("cannot copy %1").arg(QStringLiteral(VELMORAX_RUNTIME_DIR)));
    // The update check goes to a closed port on this machine, never out.
    QFile infoFile(folder + QStringLiteral("/Info.json"));
    // A missing or unreadable Info.json leaves an empty object, so the file then holds only the
    // update URL.
    QJsonObject info;
    if (infoFile.open(QIODevice::ReadOnly))
        info = QJsonDocument::fromJson(infoFile.readAll()).object();
    infoFile.close();
    // Removing first breaks the hard link: the new Info.json is a separate file, and writing in
    // place would have changed the build's own copy.
    QFile::remove(infoFile.fileName());
    info.insert(QStringLiteral("VelmoraxUpdateManifestURL"), QStringLiteral("http://127.0.0.1:1/latest.json"));
    if (!infoFile.open(QIODevice::WriteOnly) || infoFile.write(QJsonDocument(info).toJson()) <= 0)
        fail(QStringLiteral("cannot write the copy's Info.json"));
    m_program = folder + QStringLiteral("/velmorax");
}

QString DesktopRig::startDesktop(const QString &size, const QImage &wallpaper, const QString &fixedDisplay)
{
    auto xvfb = std::make_unique<QProcess>();
    QString display;
    if (fixedDisplay.isEmpty()) {
        // With no fixed display the server picks a free one and names it through -displayfd.
        display = bench::startXvfb(xvfb.get(), size + QStringLiteral("x24"), {QStringLiteral("-noreset")});
    } else {
        xvfb->setProcessChannelMode(QProcess::MergedChannels);
        xvfb->start(QStringLiteral("Xvfb"), {fixedDisplay, QStringLiteral("-screen"), QStringLiteral("0"),
                                             size + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // A fixed display counts as started once its socket exists: ":7" gives
        // "/tmp/.X11-unix/X7". The loop waits up to 100 × 50 ms = 5 s and stops early if Xvfb has
        // exited, for example because the display was taken.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + fixedDisplay.mid(1);
        for (int i = 0; i < 100 && xvfb->state() != QProcess::NotRunning && !QFile::exists(socket); ++i)
            xvfb->waitForFinished(50);
        if (xvfb->state() != QProcess::NotRunning && QFile::exists(socket))
            display = fixedDisplay;
    }
    if (display.isEmpty())
        fail(QStringLiteral("Xvfb did not start"));
    m_processes.push_back(std::move(xvfb));
    // DISPLAY in this process lets showOnRootWindow paint on the new server.
    qputenv("DISPLAY", display.toUtf8());
    QString error;
    if (!testsupport::showOnRootWindow(wallpaper, &error))
        fail(QStringLiteral("cannot paint the root window: ") + error);

    auto openbox = std::make_unique<QProcess>();
    openbox->setProcessEnvironment(environment(display));
    // Both streams append to one log, which keeps output from earlier desktops.
    openbox->setStandardOutputFile(path(QStringLiteral("openbox.log")), QIODevice::Append);
    openbox->setStandardErrorFile(path(QStringLiteral("openbox.log")), QIODevice::Append);
    openbox->start(QStringLiteral("openbox"), {});
    if (!openbox->waitForStarted(5000))
        fail(QStringLiteral("openbox did not start"));
    m_processes.push_back(std::move(openbox));
    // Managing once it owns the window manager selection.
    xcb_connection_t *c = xcb_connect(display.toUtf8().constData(), nullptr);
    // The atom is interned with only_if_exists 0, so it exists even before openbox claims it; the
    // name is 5 bytes long.
    xcb_intern_atom_reply_t *selection = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 5, "WM_S0"), nullptr);
    bool managed = false;
    // Polls the selection owner up to 200 times, 50 ms apart (about 10 s).
    for (int i = 0; i < 200 && selection && !managed; ++i) {
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection->atom), nullptr);
        managed = owner && owner->owner != XCB_NONE;
        std::free(owner);
        if (!managed)
            QThread::msleep(50);
    }
    std::free(selection);
    xcb_disconnect(c);
    if (!managed)
        fail(QStringLiteral("openbox did not take the display"));
    return display;
}

void DesktopRig::startSession()
{
    // A session bus of our own.
    {
        // Order matters: the keyring needs this bus's address, and storing the session needs the
        // keyring.
        QProcess bus;
        bus.setProcessEnvironment(m_environment);
        // With --fork the started process exits after printing the address line, then the pid
        // line; the daemon itself is no QProcess child, so stopAll() ends it through m_busPid.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--print-pid=1")});
        if (!bus.waitForFinished(10000) || bus.exitCode() != 0)
            fail(QStringLiteral("the session bus did not start"));
        const QList<QByteArray> lines = bus.readAllStandardOutput().split('\n');
        if (lines.size() < 2)
            fail(QStringLiteral("the session bus did not start"));
        setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(lines.at(0).trimmed()));
        // An unparsable pid gives 0, and stopAll() then sends no signal.
        m_busPid = lines.at(1).trimmed().toLongLong();
    }

    // An unlocked keyring on it.
    auto keyring = std::make_unique<QProcess>();
    keyring->setProcessEnvironment(m_environment);
    keyring->setProcessChannelMode(QProcess::MergedChannels);
    keyring->start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                    QStringLiteral("--components=secrets")});
    if (!keyring->waitForStarted(5000))
        fail(QStringLiteral("the keyring did not start"));
    // With --unlock the daemon reads the password from stdin; closing the channel gives it end of
    // input.
    keyring->write("bench-desktop-keyring");
    keyring->waitForBytesWritten(5000);
    keyring->closeWriteChannel();
    m_processes.push_back(std::move(keyring));
    // Ready once it owns the secrets name; asking the service earlier would
    // make the bus start a second, locked daemon.
    bool owned = false;
    // Up to 100 probes, each allowed 3 s, with 100 ms between failed ones.
    for (int i = 0; i < 100 && !owned; ++i) {
        QProcess probe;
        probe.setProcessEnvironment(m_environment);
        probe.start(QStringLiteral("dbus-send"),
                    {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                     QStringLiteral("string:org.freedesktop.secrets")});
        owned = probe.waitForFinished(3000) && probe.readAllStandardOutput().contains("boolean true");
        if (!owned)
            QThread::msleep(100);
    }
    if (!owned)
        fail(QStringLiteral("the keyring did not take its bus name"));

    // The account server on a free loopback port.
    m_accountKey = QStringLiteral("bench-desktop-key");
    // The server gets the key through its environment; the program gets it through environment().
    auto server = std::make_unique<QProcess>();
    QProcessEnvironment serverEnvironment = m_environment;
    serverEnvironment.insert(QStringLiteral("VELMORAX_SUPABASE_PUBLISHABLE_KEY"), m_accountKey);
    server->setProcessEnvironment(serverEnvironment);
    server->setStandardOutputFile(path(QStringLiteral("account-server.log")));
    server->setStandardErrorFile(path(QStringLiteral("account-server.log")));
    const QString ready = path(QStringLiteral("account-ready"));
    server->start(QStringLiteral(VELMORAX_ACCOUNT_SERVER),
                  {QStringLiteral("--database"), path(QStringLiteral("accounts.sqlite")),
                   QStringLiteral("--ready-file"), ready, QStringLiteral("--pbkdf2-iterations"),
                   QStringLiteral("1000")});
    m_processes.push_back(std::move(server));
    // The server writes its URL as the first line of the ready file; polled up to 100 times, 100
    // ms apart.
    for (int i = 0; i < 100 && m_accountUrl.isEmpty(); ++i) {
        QFile file(ready);
        if (file.open(QIODevice::ReadOnly))
            m_accountUrl = QString::fromUtf8(file.readLine()).trimmed();
        if (m_accountUrl.isEmpty())
            QThread::msleep(100);
    }
    if (m_accountUrl.isEmpty())
        fail(QStringLiteral("the account server did not start"));

    // Sign up and keep the session where the program looks for it.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(m_accountUrl + QStringLiteral("/auth/v1/signup")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", m_accountKey.toUtf8());
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("bench@example.com")},
                                                      {QStringLiteral("password"), QStringLiteral("bench-password")}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply *reply = network.post(request, body);
    // A local event loop runs until the reply finishes or the 20 s timer fires; on timeout the
    // body is empty, no user parses, and the rig fails.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    const auto user = VelmoraxAuthUser::fromJson(answer.value(QStringLiteral("user")));
    if (!user || !answer.value(QStringLiteral("access_token")).isString())
        fail(QStringLiteral("signing up on the account server failed"));
    // Expiry is now plus expires_in seconds, 3600 when the field is absent: with 3600 it lands one
    // hour after the current UTC time.
    const VelmoraxAuthSession session{answer.value(QStringLiteral("access_token")).toString(),
                                      answer.value(QStringLiteral("refresh_token")).toString(),
                                      QDateTime::currentDateTimeUtc().addSecs(
                                          qint64(answer.value(QStringLiteral("expires_in")).toDouble(3600))),
                                      *user};
    QProcess store;
    store.setProcessEnvironment(m_environment);
    // secret-tool reads the secret from stdin, stored under the schema, service and account
    // attributes given here.
    store.start(QStringLiteral("secret-tool"),
                {QStringLiteral("store"), QStringLiteral("--label=Velmorax account session"),
                 QStringLiteral("xdg:schema"), QStringLiteral("com.velmorax.GenericPassword"),
                 QStringLiteral("service"), QStringLiteral("com.velmorax.auth"), QStringLiteral("account"),
                 QStringLiteral("supabase-session")});
    if (!store.waitForStarted(5000))
        fail(QStringLiteral("secret-tool did not start"));
    store.write(session.toJson().toJson());
    store.waitForBytesWritten(5000);
    store.closeWriteChannel();
    if (!store.waitForFinished(10000) || store.exitCode() != 0)
        fail(QStringLiteral("the session could not be stored in the keyring"));
}

QProcessEnvironment DesktopRig::environment(const QString &display) const
{
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("DISPLAY"), display);
    // The account variables are added only once startSession() has found the server's URL.
    if (!m_accountUrl.isEmpty()) {
        environment.insert(QStringLiteral("VELMORAX_SUPABASE_URL"), m_accountUrl);
        environment.insert(QStringLiteral("VELMORAX_SUPABASE_PUBLISHABLE_KEY"), m_accountKey);
    }
    return environment;
}

// The time includes process start-up. A run that does not finish within 120 s is ended after the
// time is read, so the ending is not counted; ok needs a normal exit with code 0.
Run DesktopRig::run(const QString &program, const QStringList &arguments, const QString &display) const
{
    QProcess process;
    process.setProcessEnvironment(environment(display));
    process.setWorkingDirectory(path(QStringLiteral("home")));
    process.setStandardOutputFile(QProcess::nullDevice());
    // Output is dropped; errors append to one shared log for all runs.
    process.setStandardErrorFile(path(QStringLiteral("peers.log")), QIODevice::Append);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    Run run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!finished)
        endProcess(&process);
    return run;
}

void DesktopRig::stopAll()
{
    // Reverse order ends later starters (account server, keyring, openbox) before the X server
    // they may depend on. Clearing afterwards makes a second call harmless.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
        endProcess(it->get());
    m_processes.clear();
    if (m_busPid > 0)
        ::kill(pid_t(m_busPid), SIGTERM);
    m_busPid = 0;
}

Launched::Launched(const QString &program, const QProcessEnvironment &environment, const QString &log)
    : m_program(program)
{
    // The environment is captured here, so a Launched made before startSession() lacks the account
    // variables.
    m_process.setProcessEnvironment(environment);
    // Started from the desktop: in the home folder.
    m_process.setWorkingDirectory(environment.value(QStringLiteral("HOME")));
    if (log.isEmpty()) {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        m_process.setStandardOutputFile(log, QIODevice::Append);
        m_process.setStandardErrorFile(log, QIODevice::Append);
    }
}

Launched::~Launched()
{
    stop();
}

void Launched::start()
{
    // Registered in g_live only once it has started; a start that fails ends the benchmark
    // instead.
    m_process.start(m_program, {});
    if (!m_process.waitForStarted(10000))
        fail(QStringLiteral("%1 did not start").arg(m_program));
    g_live.insert(&m_process);
}

QString Launched::ending()
{
    return endOf(&m_process);
}

void Launched::stop()
{
    // Also run by the destructor; a second call finds the process not running and only erases an
    // absent entry.
    endProcess(&m_process);
    g_live.erase(&m_process);
}

} // namespace desk
