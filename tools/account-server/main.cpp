// velmorax-account-server: a small account project of our own, so that
// Velmorax can create accounts and sync presets without a hosted service.
#include "AccountDatabase.h"
#include "AccountServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTcpServer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Self-pipe for shutdown signals: the handler writes to end 1 and the event loop watches end 0.
// Both stay -1 unless socketpair succeeds, and the handlers are installed only after that, so
// onSignal never writes to -1.
int signalPipe[2] = {-1, -1};

// Does nothing but one write(), which may be called from a signal handler; the byte's value is
// irrelevant because only end 0 becoming readable matters. The result is ignored: if the socket
// buffer is already full, a wake-up is already pending.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Returns 1 so callers can write `return fail(...)` and make it main's exit status.
int fail(const QString &message)
{
    std::fprintf(stderr, "velmorax-account-server: %s\n", qPrintable(message));
    return 1;
}

} // namespace

// Validates every option before anything is opened, raises the descriptor limit, opens the
// database under a restrictive umask, listens, announces the address, then runs until SIGTERM or
// SIGINT.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmorax-account-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Account project for Velmorax: sign-up, sign-in and the preset and preference tables."));
    parser.addHelpOption();
    const QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("SQLite database file."),
                                            QStringLiteral("path"));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (default 0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption keyOption(QStringLiteral("publishable-key"),
                                       QStringLiteral("The apikey clients must send (default: $VELMORAX_SUPABASE_PUBLISHABLE_KEY)."),
                                       QStringLiteral("key"));
    const QCommandLineOption readyOption(QStringLiteral("ready-file"),
                                         QStringLiteral("Write the server's base address to this file once it listens."),
                                         QStringLiteral("path"));
    const QCommandLineOption lifetimeOption(QStringLiteral("access-token-lifetime"),
                                            QStringLiteral("Seconds an access token is valid (default 3600)."),
                                            QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption iterationsOption(QStringLiteral("pbkdf2-iterations"),
                                              QStringLiteral("PBKDF2 rounds for new password hashes (default 210000)."),
                                              QStringLiteral("count"), QStringLiteral("210000"));
    const QCommandLineOption attemptsOption(QStringLiteral("sign-in-attempts-per-minute"),
                                            QStringLiteral("Sign-up and sign-in attempts allowed per minute, per caller "
                                                           "address and per e-mail address (default 10)."),
                                            QStringLiteral("count"), QStringLiteral("10"));
    const QCommandLineOption connectionsOption(QStringLiteral("max-connections"),
                                               QStringLiteral("Connections served at once (default 1024)."),
                                               QStringLiteral("count"), QStringLiteral("1024"));
    const QCommandLineOption perAddressOption(QStringLiteral("max-connections-per-address"),
                                              QStringLiteral("Connections served at once from one address (default 256)."),
                                              QStringLiteral("count"), QStringLiteral("256"));
    const QCommandLineOption bufferedOption(QStringLiteral("max-buffered-mib"),
                                            QStringLiteral("MiB of requests held at once, across all connections "
                                                           "(default 64)."),
                                            QStringLiteral("MiB"), QStringLiteral("64"));
    const QCommandLineOption headDeadlineOption(QStringLiteral("head-deadline-ms"),
                                                QStringLiteral("Milliseconds from a connection to the end of its "
                                                               "request's head (default 10000)."),
                                                QStringLiteral("ms"), QStringLiteral("10000"));
    const QCommandLineOption requestDeadlineOption(QStringLiteral("request-deadline-ms"),
                                                   QStringLiteral("Milliseconds from a connection to the end of its "
                                                                  "request's body (default 30000)."),
                                                   QStringLiteral("ms"), QStringLiteral("30000"));
    const QCommandLineOption replyDeadlineOption(QStringLiteral("reply-deadline-ms"),
                                                 QStringLiteral("Milliseconds a client has to read a reply (default "
                                                                "60000)."),
                                                 QStringLiteral("ms"), QStringLiteral("60000"));
    parser.addOptions({databaseOption, hostOption, portOption, keyOption, readyOption, lifetimeOption, iterationsOption,
                       attemptsOption, connectionsOption, perAddressOption, bufferedOption, headDeadlineOption,
                       requestDeadlineOption, replyDeadlineOption});
    // Exits by itself on --help or on an unknown option or a missing option value.
    parser.process(app);

    if (!parser.isSet(databaseOption))
        return fail(QStringLiteral("--database is required"));
    // A key given on the command line wins over the environment, even an empty one:
    // `--publishable-key ""` counts as set, so the variable is not read and the empty check below
    // rejects it.
    QByteArray key = parser.value(keyOption).toUtf8();
    if (!parser.isSet(keyOption))
        key = qgetenv("VELMORAX_SUPABASE_PUBLISHABLE_KEY");
    if (key.isEmpty())
        return fail(QStringLiteral("a publishable key is required (--publishable-key or VELMORAX_SUPABASE_PUBLISHABLE_KEY)"));
    bool ok = false;
    // Port 0 lets the system pick a free port; the port actually bound comes back from listen()
    // below.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(QStringLiteral("--port must be a number from 0 to 65535"));
    // A host name is not resolved here: a string that is not an IP literal gives a null address
    // and is rejected.
    const QHostAddress host(parser.value(hostOption));
    if (host.isNull())
        return fail(QStringLiteral("--host must be an IP address"));
    AccountServer::Options options;
    options.publishableKey = key;
    // Below 60 is rejected, as is any text that is not a whole number.
    options.accessTokenLifetime = parser.value(lifetimeOption).toLongLong(&ok);
    if (!ok || options.accessTokenLifetime < 60)
        return fail(QStringLiteral("--access-token-lifetime must be at least 60 seconds"));
    options.passwordIterations = parser.value(iterationsOption).toInt(&ok);
    if (!ok || options.passwordIterations < 1000)
        return fail(QStringLiteral("--pbkdf2-iterations must be at least 1000"));
    options.signInAttemptsPerMinute = parser.value(attemptsOption).toInt(&ok);
    if (!ok || options.signInAttemptsPerMinute < 1)
        return fail(QStringLiteral("--sign-in-attempts-per-minute must be at least 1"));
    // Stores the parsed value even when it is rejected and reuses the shared ok flag; false for
    // text that is not a number and for anything below 1.
    const auto positive = [&](const QCommandLineOption &option, int *value) {
        *value = parser.value(option).toInt(&ok);
        return ok && *value >= 1;
    };
    if (!positive(connectionsOption, &options.maxConnections))
        return fail(QStringLiteral("--max-connections must be at least 1"));
    if (!positive(perAddressOption, &options.maxConnectionsPerAddress))
        return fail(QStringLiteral("--max-connections-per-address must be at least 1"));
    int bufferedMiB = 0;
    if (!positive(bufferedOption, &bufferedMiB))
        return fail(QStringLiteral("--max-buffered-mib must be at least 1"));
    // The cast to qint64 comes before the multiplication, so a large value cannot overflow int:
    // 4096 MiB is 4294967296 bytes, past any 32-bit int. The default 64 gives 67108864.
    options.maxBufferedBytes = qint64(bufferedMiB) * 1024 * 1024;
    // The checks short-circuit, so evaluation stops at the first bad deadline, and one message
    // covers all three.
    if (!positive(headDeadlineOption, &options.headDeadlineMs) || !positive(requestDeadlineOption, &options.requestDeadlineMs)
        || !positive(replyDeadlineOption, &options.replyDeadlineMs))
        return fail(QStringLiteral("the deadlines must be at least 1 ms"));

    // Every connection takes a file descriptor, and so do the workers'
    // database files: allow what the connection limit needs.
    rlimit files{};
    // If the limits cannot be read, nothing changes and maxConnections stays as given.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // Leaves 256 descriptors beyond the connections for the database files, the listening
        // socket and the rest; the default 1024 asks for 1280.
        const rlim_t wanted = rlim_t(options.maxConnections) + 256;
        if (files.rlim_cur < wanted) {
            // The soft limit may be raised only up to the hard limit, so the request is capped
            // there.
            files.rlim_cur = std::min(wanted, files.rlim_max);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        // When the limit stays too low, the connection limit shrinks to keep the 256 spare, with
        // 16 as the floor: a limit of 1024 gives 768 connections.
        if (files.rlim_cur < wanted)
            options.maxConnections = std::max(16, int(files.rlim_cur) - 256);
    }

    // The database holds the token signing secret, password hashes and every
    // user's rows, also in the journal files SQLite makes next to it: nothing
    // this program creates is readable by anyone else. Folders it makes for
    // the database are 0700; a folder that was there is left as it is (it
    // may be the home folder), as long as it is ours or root's and no one
    // else may write it, and the folders above it cannot be moved by others;
    // the database's files in it are ours and 0600 before they are opened
    // (DatabaseFiles, which also makes the missing folders, once it checked
    // every one that is there).
    ::umask(077);
    // The umask is already set before open(), so any file SQLite creates here gets no group or
    // other permissions.
    const QString databasePath = parser.value(databaseOption);
    AccountDatabase database;
    QString error;
    if (!database.open(databasePath, &error))
        return fail(QStringLiteral("cannot open %1: %2").arg(databasePath, error));

    AccountServer server(database, options);
    // listen() returns the bound port, or 0 when it cannot listen.
    const quint16 listening = server.listen(host, static_cast<quint16>(port));
    if (listening == 0)
        return fail(QStringLiteral("cannot listen on %1:%2").arg(host.toString()).arg(port));
    const QString address = QStringLiteral("http://%1:%2")
                                .arg(host.protocol() == QAbstractSocket::IPv6Protocol
                                         ? QLatin1Char('[') + host.toString() + QLatin1Char(']')
                                         : host.toString())
                                .arg(listening);
    // Flushed at once because stdout is fully buffered when it is a pipe, and a parent process
    // reading this line would otherwise wait.
    std::printf("velmorax-account-server: listening on %s\n", qPrintable(address));
    std::fflush(stdout);
    if (parser.isSet(readyOption)) {
        // QSaveFile writes to a temporary file and renames it on commit(), so anyone watching the
        // path sees either no file or the whole address, and only after the server listens.
        QSaveFile ready(parser.value(readyOption));
        if (!ready.open(QIODevice::WriteOnly) || ready.write(address.toUtf8() + '\n') < 0 || !ready.commit())
            return fail(QStringLiteral("cannot write %1").arg(parser.value(readyOption)));
    }

    // SIGTERM and SIGINT end the event loop, so the database closes cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        // Parented to app, so it lives as long as the event loop. A write by onSignal makes the
        // socket readable, and that quits the loop.
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // After quit() the stack unwinds: server is destroyed before database, because it was
    // constructed after it. If socketpair failed, the two signals keep their default action and
    // end the process without this clean shutdown.
    return app.exec();
}
