#include "AccountServer.h"

#include "AccessToken.h"
#include "PasswordHash.h"
#include "ServerJson.h"
#include "TableRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/socket.h>

namespace {

using Reply = AccountServer::Reply;

using ServerJson::authError;
using ServerJson::jsonObject;
using ServerJson::restError;
using ServerJson::toJson;

QByteArray header(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray tokenHash(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// One "@" between a local part and a domain, at most 254 characters (the
// longest address mail can carry), no spaces or control characters.
bool plausibleEmail(const QString &email)
{
    if (email.size() > 254)
        return false;
    for (const QChar c : email) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c.isSpace())
            return false;
    }
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at > 0 && at == email.lastIndexOf(QLatin1Char('@')) && at < email.size() - 1;
}

QByteArray bearerToken(const QByteArray &authorization)
{
    static const QByteArray prefix("Bearer ");
    if (!authorization.startsWith(prefix))
        return {};
    return authorization.mid(prefix.size()).trimmed();
}

} // namespace

struct AccountServer::Connection
{
    QPointer<QTcpSocket> socket;
    QHostAddress peer;
    HttpRequestParser parser;
    QTimer idle;
    // A reply was given or is on its way; what the client still sends is
    // read and dropped.
    bool answered = false;
};

AccountServer::AccountServer(AccountDatabase &database, Options options, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_options(std::move(options))
    , m_secret(database.tokenSecret())
    , m_attemptsByAddress(m_options.signInAttemptsPerMinute, 60)
    , m_attemptsByEmail(m_options.signInAttemptsPerMinute, 60)
{
    m_hashPool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    // What a sign-in for an unknown address is checked against, so that it
    // costs the same work as a wrong password.
    m_unknownUserHash = PasswordHash::hash(QStringLiteral("unknown"), m_options.passwordIterations);
}

AccountServer::~AccountServer()
{
    // Hashes still running finish into a server that is gone: their replies
    // are dropped (the continuations are tied to this object).
    m_hashPool.clear();
    m_hashPool.waitForDone();
    if (m_tcp) {
        const auto sockets = m_tcp->findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
    }
}

quint16 AccountServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_tcp) {
        m_tcp = new QTcpServer(this);
        // Bursts of clients wait in the kernel's queue instead of being reset.
        m_tcp->setListenBacklogSize(1024);
        connect(m_tcp, &QTcpServer::newConnection, this, &AccountServer::onNewConnection);
    }
    if (!m_tcp->listen(address, port))
        return 0;
    return m_tcp->serverPort();
}

qint64 AccountServer::nowSecs() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentSecsSinceEpoch();
}

void AccountServer::onNewConnection()
{
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        auto *connection = new Connection;
        connection->socket = socket;
        connection->peer = socket->peerAddress();
        connection->parser = HttpRequestParser({16 * 1024, m_options.maxBodyBytes});
        // Qt reads no further ahead than this; the rest waits in the kernel.
        socket->setReadBufferSize(64 * 1024);
        connection->idle.setSingleShot(true);
        connection->idle.setInterval(m_options.idleTimeoutMs);
        connect(&connection->idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
        connect(socket, &QObject::destroyed, socket, [connection] { delete connection; });
        connection->idle.start();
        onReadyRead(connection);
    }
}

void AccountServer::onReadyRead(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    if (!socket)
        return;
    if (!connection->answered)
        connection->idle.start();
    char buffer[16 * 1024];
    while (socket->bytesAvailable() > 0) {
        const qint64 count = socket->read(buffer, sizeof buffer);
        if (count <= 0)
            return;
        if (connection->answered)
            continue; // dropped: the request was already refused or taken
        HttpRequestParser &parser = connection->parser;
        qsizetype offset = 0;
        while (offset < count && !connection->answered) {
            const bool hadHead = parser.headComplete();
            offset += parser.feed(QByteArrayView(buffer + offset, count - offset));
            if (!hadHead && parser.headComplete()) {
                const QUrl url = QUrl::fromEncoded(QByteArray("http://localhost") + parser.target());
                if (auto refused = checkHead(parser.method(), url, parser.headers())) {
                    respond(connection, *refused, true);
                    break;
                }
                // A client that asks first (curl does, for larger bodies) may send it now.
                if (parser.state() == HttpRequestParser::State::Body
                    && QByteArrayView(parser.header("expect")).compare("100-continue", Qt::CaseInsensitive) == 0)
                    socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            switch (parser.state()) {
            case HttpRequestParser::State::Head:
            case HttpRequestParser::State::Body:
                break;
            case HttpRequestParser::State::Failed: {
                Reply reply{400, toJson({{QStringLiteral("message"), QStringLiteral("Malformed request")}})};
                if (parser.failure() == HttpRequestParser::Failure::BodyTooLarge)
                    reply = {413, toJson({{QStringLiteral("message"), QStringLiteral("Request body too large")}})};
                else if (parser.failure() == HttpRequestParser::Failure::HeadTooLarge)
                    reply = {431, toJson({{QStringLiteral("message"), QStringLiteral("Request headers too large")}})};
                else if (parser.failure() == HttpRequestParser::Failure::UnsupportedEncoding)
                    reply = {501, toJson({{QStringLiteral("message"), QStringLiteral("Unsupported transfer encoding")}})};
                respond(connection, reply, true);
                break;
            }
            case HttpRequestParser::State::Complete: {
                connection->answered = true;
                // The reply comes, however long a queued password check takes.
                connection->idle.stop();
                const QUrl url = QUrl::fromEncoded(QByteArray("http://localhost") + parser.target());
                QPointer<QTcpSocket> guard = socket;
                dispatch(parser.method(), url, parser.headers(), parser.body(), connection->peer, true,
                         [this, guard, connection](const Reply &reply) {
                             if (guard)
                                 respond(connection, reply, false);
                         });
                break;
            }
            }
        }
    }
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return status >= 500 ? "Internal Server Error" : "Error";
    }
}

} // namespace

void AccountServer::respond(Connection *connection, const Reply &reply, bool drain)
{
    QTcpSocket *socket = connection->socket;
    connection->answered = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.body.isEmpty())
        head += "Content-Type: application/json; charset=utf-8\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + reply.body);
    if (!drain) {
        socket->disconnectFromHost();
        return;
    }
    // A refused request may still be sending its body. Closing now would
    // reset the connection and could take the reply with it: end our side
    // once the reply is out, and drop what arrives until the client closes
    // (or the idle timer ends it).
    auto shutdownWrite = [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, shutdownWrite);
    socket->flush();
    shutdownWrite();
    // At most a few seconds of that, however fast the client sends.
    connection->idle.setInterval(std::min(m_options.idleTimeoutMs, 3000));
    connection->idle.start();
}

std::optional<AccountServer::Reply> AccountServer::checkHead(const QByteArray &method, const QUrl &url,
                                                             const Headers &headers) const
{
    Q_UNUSED(method);
    const QByteArray apikey = header(headers, "apikey");
    if (apikey.isEmpty())
        return Reply{401, toJson({{QStringLiteral("message"), QStringLiteral("No API key found in request")}})};
    if (m_options.publishableKey.isEmpty() || apikey != m_options.publishableKey)
        return Reply{401, toJson({{QStringLiteral("message"), QStringLiteral("Invalid API key")}})};
    const QString path = url.path(QUrl::FullyDecoded);
    static const QStringList authPaths{QStringLiteral("/auth/v1/signup"), QStringLiteral("/auth/v1/token"),
                                       QStringLiteral("/auth/v1/logout")};
    if (!authPaths.contains(path) && !path.startsWith(QLatin1String("/rest/v1/")))
        return Reply{404, toJson({{QStringLiteral("message"), QStringLiteral("Not found")}})};
    return std::nullopt;
}

AccountServer::Reply AccountServer::handle(const QByteArray &method, const QUrl &url, const Headers &headers,
                                           const QByteArray &body, const QHostAddress &peer)
{
    Reply result{500, {}};
    dispatch(method, url, headers, body, peer, false, [&result](const Reply &reply) { result = reply; });
    return result;
}

void AccountServer::hashWork(bool offThread, std::function<QString()> work,
                             std::function<void(const QString &)> then)
{
    if (!offThread) {
        then(work());
        return;
    }
    QtConcurrent::run(&m_hashPool, std::move(work)).then(this, std::move(then));
}

std::optional<AccountServer::Reply> AccountServer::limitAttempts(const QHostAddress &peer, const QString &email)
{
    const qint64 now = nowSecs();
    // Both counters take the attempt only when both allow it.
    const bool byAddress = m_attemptsByAddress.tryAttempt(QStringLiteral("ip:") + peer.toString(), now);
    const bool byEmail = byAddress && m_attemptsByEmail.tryAttempt(QStringLiteral("email:") + email, now);
    if (byAddress && byEmail)
        return std::nullopt;
    return authError(429, QStringLiteral("over_request_rate_limit"),
                     QStringLiteral("Request rate limit reached"));
}

void AccountServer::dispatch(const QByteArray &method, const QUrl &url, const Headers &headers,
                             const QByteArray &body, const QHostAddress &peer, bool offThread, Done done)
{
    if (auto refused = checkHead(method, url, headers)) {
        done(*refused);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    const QByteArray rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray authorization = header(headers, "authorization");
    if (path == QLatin1String("/auth/v1/signup")) {
        if (method != "POST")
            return done(authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed")));
        return signUp(body, peer, offThread, std::move(done));
    }
    if (path == QLatin1String("/auth/v1/token")) {
        if (method != "POST")
            return done(authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed")));
        QString grant;
        for (const auto &[key, value] : TableRequest::queryItems(rawQuery)) {
            if (key == QLatin1String("grant_type"))
                grant = value;
        }
        if (grant == QLatin1String("password"))
            return signInWithPassword(body, peer, offThread, std::move(done));
        if (grant == QLatin1String("refresh_token"))
            return done(refresh(body));
        return done(authError(400, QStringLiteral("unsupported_grant_type"),
                              QStringLiteral("grant_type must be password or refresh_token")));
    }
    if (path == QLatin1String("/auth/v1/logout")) {
        if (method != "POST")
            return done(authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed")));
        return done(logout(authorization));
    }
    static const QString restPrefix = QStringLiteral("/rest/v1/");
    if (path.startsWith(restPrefix)) {
        return done(rest(method, path.mid(restPrefix.size()), rawQuery, authorization, header(headers, "prefer"),
                         body));
    }
    done({404, toJson({{QStringLiteral("message"), QStringLiteral("Not found")}})});
}

AccountServer::Reply AccountServer::issueSession(const AccountDatabase::User &user, const QString &sessionId)
{
    const qint64 now = nowSecs();
    const qint64 expiresAt = now + m_options.accessTokenLifetime;
    const QJsonObject claims{{QStringLiteral("sub"), user.id},
                             {QStringLiteral("email"), user.email},
                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                             {QStringLiteral("aud"), QStringLiteral("authenticated")},
                             {QStringLiteral("session_id"), sessionId},
                             {QStringLiteral("iat"), now},
                             {QStringLiteral("exp"), expiresAt}};
    const QString refreshToken = randomToken();
    if (!m_database.addRefreshToken(tokenHash(refreshToken), sessionId))
        return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not store the session"));
    const QJsonObject userObject{{QStringLiteral("id"), user.id},
                                 {QStringLiteral("email"), user.email},
                                 {QStringLiteral("aud"), QStringLiteral("authenticated")},
                                 {QStringLiteral("role"), QStringLiteral("authenticated")},
                                 {QStringLiteral("created_at"), user.createdAt}};
    return {200, toJson({{QStringLiteral("access_token"), QString::fromLatin1(AccessToken::sign(claims, m_secret))},
                         {QStringLiteral("token_type"), QStringLiteral("bearer")},
                         {QStringLiteral("expires_in"), m_options.accessTokenLifetime},
                         {QStringLiteral("expires_at"), expiresAt},
                         {QStringLiteral("refresh_token"), refreshToken},
                         {QStringLiteral("user"), userObject}})};
}

void AccountServer::signUp(const QByteArray &body, const QHostAddress &peer, bool offThread, Done done)
{
    const auto object = jsonObject(body);
    if (!object || !object->value(QStringLiteral("email")).isString()
        || !object->value(QStringLiteral("password")).isString())
        return done(authError(400, QStringLiteral("validation_failed"),
                              QStringLiteral("An email and a password are required")));
    const QString email = object->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = object->value(QStringLiteral("password")).toString();
    if (!plausibleEmail(email))
        return done(authError(400, QStringLiteral("validation_failed"),
                              QStringLiteral("Unable to validate email address: invalid format")));
    if (password.size() < 6)
        return done(authError(422, QStringLiteral("weak_password"),
                              QStringLiteral("Password should be at least 6 characters.")));
    if (auto refused = limitAttempts(peer, email))
        return done(*refused);
    const int iterations = m_options.passwordIterations;
    hashWork(
        offThread, [password, iterations] { return PasswordHash::hash(password, iterations); },
        [this, email, done](const QString &passwordHash) {
            bool duplicate = false;
            const auto user = m_database.createUser(email, passwordHash, &duplicate);
            if (duplicate)
                return done(authError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered")));
            if (!user)
                return done(authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not create the account")));
            const QString sessionId = m_database.createSession(user->id);
            if (sessionId.isEmpty())
                return done(authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not start a session")));
            done(issueSession(*user, sessionId));
        });
}

void AccountServer::signInWithPassword(const QByteArray &body, const QHostAddress &peer, bool offThread, Done done)
{
    const auto object = jsonObject(body);
    if (!object || !object->value(QStringLiteral("email")).isString()
        || !object->value(QStringLiteral("password")).isString())
        return done(authError(400, QStringLiteral("invalid_request"), QStringLiteral("An email and a password are required")));
    const QString email = object->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = object->value(QStringLiteral("password")).toString();
    if (auto refused = limitAttempts(peer, email))
        return done(*refused);
    const auto user = m_database.userByEmail(email);
    const QString stored = user ? user->passwordHash : m_unknownUserHash;
    hashWork(
        offThread, [password, stored] { return PasswordHash::verify(password, stored) ? QStringLiteral("1") : QString(); },
        [this, user, done](const QString &matches) {
            if (!user || matches.isEmpty())
                return done(authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid login credentials")));
            const QString sessionId = m_database.createSession(user->id);
            if (sessionId.isEmpty())
                return done(authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not start a session")));
            done(issueSession(*user, sessionId));
        });
}

AccountServer::Reply AccountServer::refresh(const QByteArray &body)
{
    const auto object = jsonObject(body);
    if (!object || !object->value(QStringLiteral("refresh_token")).isString())
        return authError(400, QStringLiteral("invalid_request"), QStringLiteral("A refresh token is required"));
    QString sessionId;
    QString userId;
    switch (m_database.useRefreshToken(tokenHash(object->value(QStringLiteral("refresh_token")).toString()),
                                       &sessionId, &userId)) {
    case AccountDatabase::RefreshUse::Unknown:
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    case AccountDatabase::RefreshUse::AlreadyUsed:
        // A used token coming back means it was copied: whoever holds the
        // session's newer tokens may not be its owner. End the session, so
        // every token issued for it stops working.
        m_database.revokeSession(sessionId);
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid Refresh Token: Already Used"));
    case AccountDatabase::RefreshUse::SessionEnded:
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid Refresh Token: Session Ended"));
    case AccountDatabase::RefreshUse::Ok:
        break;
    }
    const auto user = m_database.userById(userId);
    if (!user)
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid Refresh Token: User Not Found"));
    return issueSession(*user, sessionId);
}

AccountServer::Reply AccountServer::logout(const QByteArray &authorization)
{
    // A signed token ends its session even after it expired: signing out
    // must not depend on a refresh first.
    const auto verified = AccessToken::verify(bearerToken(authorization), m_secret, nowSecs());
    if (verified.check != AccessToken::Check::Valid && verified.check != AccessToken::Check::Expired)
        return authError(401, QStringLiteral("bad_jwt"), QStringLiteral("Invalid token"));
    m_database.revokeSession(verified.claims.value(QStringLiteral("session_id")).toString());
    return {204, {}};
}

std::optional<AccountServer::Reply> AccountServer::authenticate(const QByteArray &authorization, Caller *caller)
{
    if (authorization.isEmpty())
        return std::nullopt; // the anonymous role, which sees no rows
    const auto verified = AccessToken::verify(bearerToken(authorization), m_secret, nowSecs());
    if (verified.check == AccessToken::Check::Expired)
        return restError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
    if (verified.check != AccessToken::Check::Valid)
        return restError(401, QStringLiteral("PGRST301"), QStringLiteral("Invalid JWT"));
    const QString userId = verified.claims.value(QStringLiteral("sub")).toString();
    const QString sessionId = verified.claims.value(QStringLiteral("session_id")).toString();
    if (userId.isEmpty() || !m_database.isSessionActive(sessionId, userId))
        return restError(401, QStringLiteral("PGRST301"), QStringLiteral("Session has ended"));
    caller->anonymous = false;
    caller->userId = userId;
    caller->sessionId = sessionId;
    return std::nullopt;
}

AccountServer::Reply AccountServer::rest(const QByteArray &method, const QString &tableName,
                                         const QByteArray &rawQuery, const QByteArray &authorization,
                                         const QByteArray &prefer, const QByteArray &body)
{
    const AccountDatabase::Table *table = AccountDatabase::table(tableName);
    if (!table) {
        return restError(404, QStringLiteral("42P01"),
                         QStringLiteral("relation \"public.%1\" does not exist").arg(tableName));
    }
    Caller caller;
    if (auto refused = authenticate(authorization, &caller))
        return *refused;
    TableRequest request(m_database, *table, caller.anonymous ? QString() : caller.userId,
                         {m_options.maxSettingsBytes, m_options.maxPresetsPerUser});
    return request.run(method, rawQuery, prefer, body);
}
