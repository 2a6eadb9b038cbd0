#pragma once

#include "AccountDatabase.h"
#include "AttemptLimiter.h"
#include "HttpRequestParser.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QThreadPool>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

// The account project the client talks to: the slice of a hosted auth and
// REST service that Velmorax uses (sign-up, password sign-in, refresh,
// logout, and the tables "velmorax_presets" and "velmorax_user_preferences"),
// with each user limited to the rows that carry their own user id.
//
// Requests are read with a parser of our own, so the route and the API key are
// checked from the head before any body is read, and no body is held beyond
// its limit. Password hashing runs on a pool of worker threads; everything
// that touches the database stays on the thread that owns the server.
class AccountServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The value every request must carry in its "apikey" header.
        QByteArray publishableKey;
        qint64 accessTokenLifetime = 3600; // seconds
        int passwordIterations = 210000;
        // Seconds since 1970; the system clock unless a test sets its own.
        std::function<qint64()> clock;
        // Sign-up and sign-in attempts allowed per minute, counted both per
        // caller address and per e-mail address.
        int signInAttemptsPerMinute = 10;
        qsizetype maxBodyBytes = 1024 * 1024;
        // A stored "settings" value, as compact JSON text.
        qsizetype maxSettingsBytes = 256 * 1024;
        int maxPresetsPerUser = 500;
        // Connections that send nothing for this long are closed.
        int idleTimeoutMs = 30000;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body; // JSON, or empty for 204
    };

    // The database must outlive the server.
    AccountServer(AccountDatabase &database, Options options, QObject *parent = nullptr);

    ~AccountServer() override;

    // Listens on address:port (0: any free port) and returns the port, or 0
    // when it cannot listen.
    quint16 listen(const QHostAddress &address, quint16 port);

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Done = std::function<void(const Reply &)>;

    // One request, as the HTTP layer hands it over: exposed so the routing can
    // be exercised without sockets. Runs password hashing on this thread.
    Reply handle(const QByteArray &method, const QUrl &url, const Headers &headers, const QByteArray &body,
                 const QHostAddress &peer = {});

    // What may be decided from the head alone: a refusal for a wrong route or
    // API key, before any of the body is read.
    std::optional<Reply> checkHead(const QByteArray &method, const QUrl &url, const Headers &headers) const;

private:
    struct Connection;

    struct Caller
    {
        bool anonymous = true;
        QString userId;
        QString sessionId;
    };

    qint64 nowSecs() const;
    void dispatch(const QByteArray &method, const QUrl &url, const Headers &headers, const QByteArray &body,
                  const QHostAddress &peer, bool offThread, Done done);
    // Runs work on the hashing pool (or at once) and then, on this thread,
    // gives its result to then.
    void hashWork(bool offThread, std::function<QString()> work, std::function<void(const QString &)> then);
    std::optional<Reply> limitAttempts(const QHostAddress &peer, const QString &email);
    void signUp(const QByteArray &body, const QHostAddress &peer, bool offThread, Done done);
    void signInWithPassword(const QByteArray &body, const QHostAddress &peer, bool offThread, Done done);
    Reply refresh(const QByteArray &body);
    Reply logout(const QByteArray &authorization);
    Reply rest(const QByteArray &method, const QString &tableName, const QByteArray &rawQuery,
               const QByteArray &authorization, const QByteArray &prefer, const QByteArray &body);
    Reply issueSession(const AccountDatabase::User &user, const QString &sessionId);
    // Fills caller from an Authorization header; a reply when it is refused.
    std::optional<Reply> authenticate(const QByteArray &authorization, Caller *caller);

    void onNewConnection();
    void onReadyRead(Connection *connection);
    void respond(Connection *connection, const Reply &reply, bool drain);
    void close(Connection *connection);

    AccountDatabase &m_database;
    Options m_options;
    QByteArray m_secret;
    QTcpServer *m_tcp = nullptr;
    QThreadPool m_hashPool;
    AttemptLimiter m_attemptsByAddress;
    AttemptLimiter m_attemptsByEmail;
    QString m_unknownUserHash;
};
