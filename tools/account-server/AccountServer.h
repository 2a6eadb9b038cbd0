#pragma once

#include "AccountDatabase.h"
#include "AttemptLimiter.h"
#include "ConnectionGate.h"
#include "ServerReply.h"

#include <QByteArray>
#include <QFuture>
#include <QHostAddress>
#include <QJsonObject>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class DatabaseWorkers;

// The account project the client talks to: the slice of a hosted auth and
// REST service that Velmorax and other clients of such a service use (sign-up,
// password sign-in, refresh, the signed-in user, logout, and the tables
// "velmorax_presets" and "velmorax_user_preferences"), with each user limited
// to the rows that carry their own user id.
//
// Connections are served by a ConnectionGate on the thread that owns the
// server; the route, the API key and the caller's token are checked from the
// head before any body is read. Database work runs on a few DatabaseWorkers
// (a connection each) and password hashing on a pool of its own, so no
// request waits for another user's.
class AccountServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The value every request must carry in its "apikey" header. Sent as
        // the bearer token, it stands for the anonymous role.
        QByteArray publishableKey;
        qint64 accessTokenLifetime = 3600; // seconds
        int passwordIterations = 210000;
        // Seconds since 1970; the system clock unless a test sets its own.
        std::function<qint64()> clock;
        // Sign-up and sign-in attempts allowed per minute, counted both per
        // caller address and per e-mail address.
        int signInAttemptsPerMinute = 10;
        qsizetype maxBodyBytes = 1024 * 1024;
        // Bodies of the auth routes (credentials and user metadata).
        qsizetype maxAuthBodyBytes = 64 * 1024;
        // A stored "settings" value, as compact JSON text.
        qsizetype maxSettingsBytes = 256 * 1024;
        // A user's metadata, as compact JSON text.
        qsizetype maxUserMetadataBytes = 16 * 1024;
        int maxPresetsPerUser = 500;
        int maxConnections = 1024;
        int maxConnectionsPerAddress = 256;
        qint64 maxBufferedBytes = 64 * 1024 * 1024;
        int headDeadlineMs = 10000;
        int requestDeadlineMs = 30000;
        int replyDeadlineMs = 60000;
        int databaseWorkers = 4;
    };

    using Reply = ServerReply;

    // Seconds after its first use in which a refresh token presented again
    // gives the same new session, as hosted auth services allow by default.
    static constexpr qint64 refreshReuseInterval = 10;

    // The database must outlive the server.
    AccountServer(AccountDatabase &database, Options options, QObject *parent = nullptr);

    ~AccountServer() override;

    // Listens on address:port (0: any free port) and returns the port, or 0
    // when it cannot listen.
    quint16 listen(const QHostAddress &address, quint16 port);

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Done = std::function<void(const Reply &)>;

    // One request, as the HTTP layer hands it over: exposed so the routing can
    // be exercised without sockets. Runs everything on this thread with the
    // server's own database connection; a streamed body comes back whole.
    Reply handle(const QByteArray &method, const QUrl &url, const Headers &headers, const QByteArray &body,
                 const QHostAddress &peer = {});

    // Connections being served now (not those being refused).
    int openConnections() const { return m_gate ? m_gate->openConnections() : 0; }
    // Request bytes held now, across all connections.
    qint64 bufferedBytes() const { return m_gate ? m_gate->bufferedBytes() : 0; }

    // What may be decided from the head alone: a refusal for a wrong route,
    // method, API key or token, or the largest body the request may carry.
    ConnectionGate::HeadVerdict checkHead(const ConnectionGate::Request &head);

private:
    using Request = ConnectionGate::Request;

    struct Caller
    {
        bool anonymous = true;
        QString userId;
        QString sessionId;
    };

    qint64 nowSecs() const;
    void dispatch(const Request &request, bool offThread, Done done);
    // Runs work with a database connection (a worker's on lane, or this
    // thread's) and then, on this thread, then.
    void onDatabase(bool offThread, const QString &lane, std::function<void(AccountDatabase &)> work,
                    std::function<void()> then);
    // Runs work on the hashing pool (or at once) and then, on this thread,
    // gives its result to then.
    void hashWork(bool offThread, std::function<QString()> work, std::function<void(const QString &)> then);
    std::optional<Reply> limitAttempts(const QHostAddress &peer, const QString &email);
    void signUp(const Request &request, bool offThread, Done done);
    void signInWithPassword(const Request &request, bool offThread, Done done);
    void refresh(const Request &request, bool offThread, Done done);
    void logout(const Request &request, bool offThread, Done done);
    void currentUser(const Request &request, bool offThread, Done done);
    void rest(const Request &request, bool offThread, Done done);
    // A new session's first tokens: a random refresh token, stored.
    Reply issueSession(AccountDatabase &database, const AccountDatabase::User &user, const QString &sessionId) const;
    // The refresh token that replaces refreshToken, the same every time.
    QString successorToken(const QString &refreshToken) const;
    // The session reply at now: an access token issued at issuedAt (both
    // seconds since 1970) and refreshToken.
    Reply sessionReply(const AccountDatabase::User &user, const QString &sessionId, qint64 issuedAt, qint64 now,
                       const QString &refreshToken) const;
    // Fills caller from an Authorization header (no database needed); a
    // reply when the token is refused.
    std::optional<Reply> authenticate(const QByteArray &authorization, Caller *caller) const;

    AccountDatabase &m_database;
    Options m_options;
    QByteArray m_secret;
    ConnectionGate *m_gate = nullptr;
    std::unique_ptr<DatabaseWorkers> m_workers;
    QThreadPool m_hashPool;
    AttemptLimiter m_attemptsByAddress;
    AttemptLimiter m_attemptsByEmail;
    // Made on the hash pool at start; ready long before a sign-in needs it.
    QFuture<QString> m_unknownUserHash;
};
