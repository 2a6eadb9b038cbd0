// velmorax-account-server: a small account project of our own, so that
// Velmorax can create accounts and sync presets without a hosted service.
#include "AccountDatabase.h"
#include "AccountServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTcpServer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "velmorax-account-server: %s\n", qPrintable(message));
    return 1;
}

} // namespace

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
    parser.addOptions({databaseOption, hostOption, portOption, keyOption, readyOption, lifetimeOption, iterationsOption,
                       attemptsOption});
    parser.process(app);

    if (!parser.isSet(databaseOption))
        return fail(QStringLiteral("--database is required"));
    QByteArray key = parser.value(keyOption).toUtf8();
    if (!parser.isSet(keyOption))
        key = qgetenv("VELMORAX_SUPABASE_PUBLISHABLE_KEY");
    if (key.isEmpty())
        return fail(QStringLiteral("a publishable key is required (--publishable-key or VELMORAX_SUPABASE_PUBLISHABLE_KEY)"));
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(QStringLiteral("--port must be a number from 0 to 65535"));
    const QHostAddress host(parser.value(hostOption));
    if (host.isNull())
        return fail(QStringLiteral("--host must be an IP address"));
    AccountServer::Options options;
    options.publishableKey = key;
    options.accessTokenLifetime = parser.value(lifetimeOption).toLongLong(&ok);
    if (!ok || options.accessTokenLifetime < 60)
        return fail(QStringLiteral("--access-token-lifetime must be at least 60 seconds"));
    options.passwordIterations = parser.value(iterationsOption).toInt(&ok);
    if (!ok || options.passwordIterations < 1000)
        return fail(QStringLiteral("--pbkdf2-iterations must be at least 1000"));
    options.signInAttemptsPerMinute = parser.value(attemptsOption).toInt(&ok);
    if (!ok || options.signInAttemptsPerMinute < 1)
        return fail(QStringLiteral("--sign-in-attempts-per-minute must be at least 1"));

    // The database holds the token signing secret, password hashes and every
    // user's rows, also in the journal files SQLite makes next to it: nothing
    // this program creates is readable by anyone else.
    ::umask(077);
    const QString databasePath = parser.value(databaseOption);
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    AccountDatabase database;
    QString error;
    if (!database.open(databasePath, &error))
        return fail(QStringLiteral("cannot open %1: %2").arg(databasePath, error));
    QFile::setPermissions(databasePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    AccountServer server(database, options);
    const quint16 listening = server.listen(host, static_cast<quint16>(port));
    if (listening == 0)
        return fail(QStringLiteral("cannot listen on %1:%2").arg(host.toString()).arg(port));
    const QString address = QStringLiteral("http://%1:%2")
                                .arg(host.protocol() == QAbstractSocket::IPv6Protocol
                                         ? QLatin1Char('[') + host.toString() + QLatin1Char(']')
                                         : host.toString())
                                .arg(listening);
    std::printf("velmorax-account-server: listening on %s\n", qPrintable(address));
    std::fflush(stdout);
    if (parser.isSet(readyOption)) {
        QSaveFile ready(parser.value(readyOption));
        if (!ready.open(QIODevice::WriteOnly) || ready.write(address.toUtf8() + '\n') < 0 || !ready.commit())
            return fail(QStringLiteral("cannot write %1").arg(parser.value(readyOption)));
    }

    // SIGTERM and SIGINT end the event loop, so the database closes cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    return app.exec();
}
