/*
 * Runs an HTTP account service with e-mail sign-up, password sign-in, refresh-token rotation,
 * sign-out, current-user lookup and per-table REST access, all answered in JSON. Requests arrive
 * either through the ConnectionGate made by listen or synchronously through handle; both pass
 * checkHead first, which checks the apikey header, method and path, authenticates table requests
 * and sets each request's body cap, and then dispatch routes by path. Password hashing runs on
 * m_hashPool and database work runs on DatabaseWorkers lanes keyed by e-mail, peer address or user
 * id, and each continuation is queued back to this object's thread. With offThread false every
 * step runs inline against m_database, which is how handle works. Access tokens are signed with
 * the database's token secret, and refresh tokens reach the database only as SHA-256 hashes.
 */
#include "AccountServer.h"

#include "AccessToken.h"
#include "DatabaseWorkers.h"
#include "PasswordHash.h"
#include "ServerJson.h"
#include "TableQuery.h"
#include "TableRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using Reply = AccountServer::Reply;

using ServerJson::authError;
using ServerJson::jsonObject;
using ServerJson::restError;
using ServerJson::toJson;

// The four auth paths are matched exactly. Anything under restPrefix names a table by the rest of
// the path, so "/rest/v1/x" asks for table "x".
const QString signUpPath = QStringLiteral("/auth/v1/signup");
const QString tokenPath = QStringLiteral("/auth/v1/token");
const QString logoutPath = QStringLiteral("/auth/v1/logout");
const QString userPath = QStringLiteral("/auth/v1/user");
const QString restPrefix = QStringLiteral("/rest/v1/");

// The first header whose name matches without regard to case wins. An absent header and an empty
// one both come back empty, and callers treat them the same.
QByteArray header(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// This is the only form in which a refresh token is handed to the database, both when it is stored
// and when it is used, so a stored value cannot be replayed as a token.
QByteArray tokenHash(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// 32 bytes from the system generator, base64url-encoded without padding, give 43 characters, since
// 32 bytes make 10 full groups of three plus two left over.
QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The byte buffer is filled as 32/4 = 8 32-bit words, so its size must stay a multiple of
    // four.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// One "@" between a local part and a domain, at most 254 characters (the
// longest address mail can carry), no spaces, control characters or halves of
// characters.
bool plausibleEmail(const QString &email)
{
    if (email.size() > 254 || !ServerJson::isWellFormed(email))
        return false;
    for (const QChar c : email) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c.isSpace())
            return false;
    }
    // An address passes only with exactly one "@" that is neither first nor last. "a@b" passes (at
    // 1, size 3); "@b", "a@", "a@b@c" and any text without "@" (indexOf gives -1) fail.
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at > 0 && at == email.lastIndexOf(QLatin1Char('@')) && at < email.size() - 1;
}

QByteArray bearerToken(const QByteArray &authorization)
{
    // The scheme must be exactly "Bearer " with that case and a single space. Any other scheme
    // gives an empty token, and callers treat that as no token.
    static const QByteArray prefix("Bearer ");
    if (!authorization.startsWith(prefix))
        return {};
    return authorization.mid(prefix.size()).trimmed();
}

// These helpers give the auth endpoints' error shape, with the same text as both error code and
// tag, and differ only in status: 405, 400 and 500.
Reply methodNotAllowed()
{
    return authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("method_not_allowed"),
                     QStringLiteral("Method not allowed"));
}

Reply validationFailed(const QString &description)
{
    return authError(400, QStringLiteral("validation_failed"), QStringLiteral("validation_failed"), description);
}

Reply unexpectedFailure(const QString &description)
{
    return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("unexpected_failure"), description);
}

// updated_at repeats createdAt because no change time is kept. Stored metadata that does not parse
// as a JSON object comes out as an empty object.
QJsonObject userJson(const AccountDatabase::User &user)
{
    // E-mail addresses are not confirmed by mail here: an account counts as
    // confirmed from its creation.
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("aud"), QStringLiteral("authenticated")},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("email_confirmed_at"), user.createdAt},
            {QStringLiteral("phone"), QString()},
            {QStringLiteral("confirmed_at"), user.createdAt},
            {QStringLiteral("app_metadata"),
             QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")},
                         {QStringLiteral("providers"), QJsonArray{QStringLiteral("email")}}}},
            {QStringLiteral("user_metadata"), QJsonDocument::fromJson(user.userMetadata).object()},
            {QStringLiteral("identities"), QJsonArray()},
            {QStringLiteral("created_at"), user.createdAt},
            {QStringLiteral("updated_at"), user.createdAt},
            {QStringLiteral("is_anonymous"), false}};
}

// Checks an e-mail and password body; fills email and password.
std::optional<Reply> credentials(const QByteArray &body, QString *email, QString *password)
{
    const auto object = jsonObject(body);
    if (!object || !object->value(QStringLiteral("email")).isString()
        || !object->value(QStringLiteral("password")).isString())
        return validationFailed(QStringLiteral("An email and a password are required"));
    *email = object->value(QStringLiteral("email")).toString().trimmed().toLower();
    *password = object->value(QStringLiteral("password")).toString();
    // A password with half a character has no UTF-8 form: hashed, every such
    // password would become the same one.
    if (!ServerJson::isWellFormed(*password))
        return validationFailed(QStringLiteral("Password contains characters that are not valid Unicode text"));
    return std::nullopt;
}

} // namespace

// The secret is read from the database once, so changing it there takes effect only for a new
// server. Both attempt counters get the same per-minute limit with a 60-second window, since
// nowSecs feeds them seconds.
AccountServer::AccountServer(AccountDatabase &database, Options options, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_options(std::move(options))
    , m_secret(database.tokenSecret())
    , m_attemptsByAddress(m_options.signInAttemptsPerMinute, 60)
    , m_attemptsByEmail(m_options.signInAttemptsPerMinute, 60)
{
    // The pool gets at least two threads even when idealThreadCount reports one, or less when the
    // count cannot be found.
    m_hashPool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    // What a sign-in for an unknown address is checked against, so that it
    // costs the same work as a wrong password. Made on the pool, so the
    // server listens at once.
    m_unknownUserHash = QtConcurrent::run(&m_hashPool, [iterations = m_options.passwordIterations] {
        return PasswordHash::hash(QStringLiteral("unknown"), iterations);
    });
}

AccountServer::~AccountServer()
{
    // Connections first, so no new work arrives; then the workers finish the
    // job each is on. Results still on their way are dropped with this object.
    delete m_gate;
    // The pointer is cleared because listen creates a new gate only when m_gate is null.
    m_gate = nullptr;
    m_workers.reset();
    // clear drops hash jobs not yet started; waitForDone then waits for running ones, including
    // the unknown-user hash if it is still being made.
    m_hashPool.clear();
    m_hashPool.waitForDone();
}

// The gate and the workers are made on the first call only. Later calls reuse them, so the limit
// options are read once.
quint16 AccountServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_gate) {
        m_workers = std::make_unique<DatabaseWorkers>(m_database.path(), m_options.databaseWorkers);
        ConnectionGate::Limits limits;
        limits.maxConnections = m_options.maxConnections;
        limits.maxConnectionsPerAddress = m_options.maxConnectionsPerAddress;
        limits.maxBufferedBytes = m_options.maxBufferedBytes;
        // The gate's cap is the larger of the two body limits, and checkHead narrows it for each
        // request. For example, 65536 and 4096 give 65536 at the gate and 4096 on an auth path.
        limits.maxBodyBytes = std::max(m_options.maxBodyBytes, m_options.maxAuthBodyBytes);
        limits.headDeadlineMs = m_options.headDeadlineMs;
        limits.requestDeadlineMs = m_options.requestDeadlineMs;
        limits.replyDeadlineMs = m_options.replyDeadlineMs;
        // The gate gets three callbacks: a check on the head alone, a full request that is
        // dispatched with offThread true, and a stream pump. The pump computes each next piece on
        // the worker lane recorded in stream->lane and hands it back through a queued call.
        m_gate = new ConnectionGate(
            limits, [this](const Request &head) { return checkHead(head); },
            [this](const Request &request, ConnectionGate::Reply reply) { dispatch(request, true, std::move(reply)); },
            [this](const std::shared_ptr<ReplyStream> &stream, std::function<void(QByteArray)> done) {
                m_workers->submit(stream->lane, [this, stream, done](AccountDatabase &database) {
                    const QByteArray piece = stream->next(database);
                    // The piece is captured by value, so done runs on this object's thread with a
                    // copy that outlives the worker task.
                    QMetaObject::invokeMethod(this, [done, piece] { done(piece); }, Qt::QueuedConnection);
                });
            },
            this);
    }
    return m_gate->listen(address, port);
}

// Every time used for rate limits, token issue times, expiry and verification comes from here, so
// an injected clock controls all of them.
qint64 AccountServer::nowSecs() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentSecsSinceEpoch();
}

// This decides from the head alone, before any body is read. A refusal becomes the whole answer;
// otherwise maxBodyBytes caps the body the gate will accept.
ConnectionGate::HeadVerdict AccountServer::checkHead(const Request &head)
{
    ConnectionGate::HeadVerdict verdict;
    const QByteArray apikey = header(head.headers, "apikey");
    if (apikey.isEmpty()) {
        verdict.refusal = Reply{401, toJson({{QStringLiteral("message"), QStringLiteral("No API key found in request")}}),
                                {}, {}, {}};
        return verdict;
    }
    // If no publishable key is configured, every request is refused here.
    if (m_options.publishableKey.isEmpty() || apikey != m_options.publishableKey) {
        verdict.refusal = Reply{401, toJson({{QStringLiteral("message"), QStringLiteral("Invalid API key")}}), {}, {}, {}};
        return verdict;
    }
    const QString &path = head.path;
    if (path == signUpPath || path == tokenPath || path == logoutPath || path == userPath) {
        // /user takes only GET and the other three auth paths take only POST. A wrong method is
        // refused, but the body cap is still set.
        const QByteArray wanted = path == userPath ? "GET" : "POST";
        if (head.method != wanted)
            verdict.refusal = methodNotAllowed();
        verdict.maxBodyBytes = path == userPath ? 0 : m_options.maxAuthBodyBytes;
        return verdict;
    }
    if (!path.startsWith(restPrefix)) {
        verdict.refusal = Reply{404, toJson({{QStringLiteral("message"), QStringLiteral("Not found")}}), {}, {}, {}};
        return verdict;
    }
    const QString tableName = path.mid(restPrefix.size());
    const AccountDatabase::Table *table = AccountDatabase::table(tableName);
    if (!table) {
        verdict.refusal = restError(404, QStringLiteral("42P01"),
                                    QStringLiteral("relation \"public.%1\" does not exist").arg(tableName));
        return verdict;
    }
    // At most 20 bytes of an unknown method are echoed back in the error.
    if (head.method != "GET" && head.method != "POST" && head.method != "PATCH" && head.method != "DELETE") {
        verdict.refusal = restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method: %1")
                                                                         .arg(QString::fromLatin1(head.method.left(20))));
        return verdict;
    }
    Caller caller;
    // A bad or expired token is refused before its body is read. The Caller filled here is not
    // passed on, so rest works it out again.
    if (auto refused = authenticate(header(head.headers, "authorization"), &caller)) {
        verdict.refusal = *refused;
        return verdict;
    }
    // Here the whole anonymous answer is worked out on the server thread, with an empty user id
    // and no body, and sent back as the refusal. Any stream it returns is drained into one body at
    // once against m_database.
    if (caller.anonymous && head.method != "GET") {
        // The anonymous role may change no row: its answer needs no body.
        TableRequest request(m_database, *table, QString(), {m_options.maxSettingsBytes, m_options.maxPresetsPerUser});
        Reply reply = request.run(head.method, head.rawQuery,
                                  {header(head.headers, "prefer"), header(head.headers, "accept")}, {});
        if (reply.stream) {
            for (QByteArray piece = reply.stream->next(m_database); !piece.isEmpty();
                 piece = reply.stream->next(m_database))
                reply.body += piece;
            reply.stream.reset();
        }
        verdict.refusal = reply;
        return verdict;
    }
    // GET and DELETE get a cap of zero, so they may carry no body; POST and PATCH may carry up to
    // maxBodyBytes.
    verdict.maxBodyBytes = head.method == "GET" || head.method == "DELETE" ? 0 : m_options.maxBodyBytes;
    return verdict;
}

// This is the synchronous entry point. The path is fully decoded, while the query stays
// percent-encoded, Latin-1 bytes for TableQuery to parse.
AccountServer::Reply AccountServer::handle(const QByteArray &method, const QUrl &url, const Headers &headers,
                                           const QByteArray &body, const QHostAddress &peer)
{
    const Request request{method, url.path(QUrl::FullyDecoded), url.query(QUrl::FullyEncoded).toLatin1(), headers,
                          body, peer};
    Reply result{500, {}, {}, {}, {}};
    const ConnectionGate::HeadVerdict verdict = checkHead(request);
    // With offThread false, every branch of dispatch calls done before it returns, so result is
    // already set by the next line and capturing it by reference holds.
    if (verdict.refusal)
        result = *verdict.refusal;
    else
        dispatch(request, false, [&result](const Reply &reply) { result = reply; });
    // Streams are drained here on m_database, so handle always returns a single complete body.
    if (result.stream) {
        for (QByteArray piece = result.stream->next(m_database); !piece.isEmpty();
             piece = result.stream->next(m_database))
            result.body += piece;
        result.stream.reset();
    }
    return result;
}

// Work runs inline when asked or when listen has not yet made the workers. Otherwise it runs on
// the named lane, and then is queued back to this object's thread.
void AccountServer::onDatabase(bool offThread, const QString &lane, std::function<void(AccountDatabase &)> work,
                               std::function<void()> then)
{
    if (!offThread || !m_workers) {
        work(m_database);
        then();
        return;
    }
    m_workers->submit(lane, [this, work = std::move(work), then = std::move(then)](AccountDatabase &database) {
        work(database);
        QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
    });
}

// With offThread true, the result comes back through a continuation bound to this object, so then
// runs on this object's thread.
void AccountServer::hashWork(bool offThread, std::function<QString()> work,
                             std::function<void(const QString &)> then)
{
    if (!offThread) {
        then(work());
        return;
    }
    QtConcurrent::run(&m_hashPool, std::move(work)).then(this, std::move(then));
}

// This runs before any hashing or database work, so a refused attempt costs neither. The keys
// carry "ip:" and "email:" prefixes, so the two key spaces cannot collide.
std::optional<AccountServer::Reply> AccountServer::limitAttempts(const QHostAddress &peer, const QString &email)
{
    const qint64 now = nowSecs();
    // Both counters take the attempt only when both allow it.
    const bool byAddress = m_attemptsByAddress.tryAttempt(QStringLiteral("ip:") + peer.toString(), now);
    // The e-mail counter is consulted only when the address counter allowed the attempt.
    const bool byEmail = byAddress && m_attemptsByEmail.tryAttempt(QStringLiteral("email:") + email, now);
    if (byAddress && byEmail)
        return std::nullopt;
    // Either refusal gives the same 429, which does not say which limit was reached.
    return authError(429, QStringLiteral("over_request_rate_limit"), QStringLiteral("over_request_rate_limit"),
                     QStringLiteral("Request rate limit reached"));
}

void AccountServer::dispatch(const Request &request, bool offThread, Done done)
{
    const QString &path = request.path;
    if (path == signUpPath)
        return signUp(request, offThread, std::move(done));
    if (path == tokenPath) {
        QString grant;
        // If grant_type appears more than once, the last one wins. A query TableQuery cannot parse
        // counts as having no items, which ends in unsupported_grant_type.
        for (const auto &[key, value] : TableQuery::queryItems(request.rawQuery).value_or(QList<std::pair<QString, QString>>())) {
            if (key == QLatin1String("grant_type"))
                grant = value;
        }
        if (grant == QLatin1String("password"))
            return signInWithPassword(request, offThread, std::move(done));
        if (grant == QLatin1String("refresh_token"))
            return refresh(request, offThread, std::move(done));
        return done(authError(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("validation_failed"),
                              QStringLiteral("grant_type must be password or refresh_token")));
    }
    if (path == logoutPath)
        return logout(request, offThread, std::move(done));
    if (path == userPath)
        return currentUser(request, offThread, std::move(done));
    if (path.startsWith(restPrefix))
        return rest(request, offThread, std::move(done));
    // checkHead has already refused every other path with a 404, so this line is reached only for
    // paths it let through.
    done({404, toJson({{QStringLiteral("message"), QStringLiteral("Not found")}}), {}, {}, {}});
}

// Each session starts with a fresh random refresh token whose hash is stored under the session id.
// Its access token is issued at the current time.
AccountServer::Reply AccountServer::issueSession(AccountDatabase &database, const AccountDatabase::User &user,
                                                 const QString &sessionId) const
{
    const QString refreshToken = randomToken();
    if (!database.addRefreshToken(tokenHash(refreshToken), sessionId))
        return unexpectedFailure(QStringLiteral("Could not store the session"));
    const qint64 now = nowSecs();
    return sessionReply(user, sessionId, now, now, refreshToken);
}

QString AccountServer::successorToken(const QString &refreshToken) const
{
    // Made from the token it replaces and the signing secret: whoever asks
    // again with the old token gets the same new one, and nobody without the
    // secret can work it out. The database keeps only its hash.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash("refresh-successor:" + refreshToken.toUtf8(), m_secret,
                                         QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Expiry counts from issuedAt, not now, and expires_in is clamped at 0. For example, issuedAt
// 1000, a lifetime of 3600 and now 1030 give exp 4600 and expires_in 3570.
AccountServer::Reply AccountServer::sessionReply(const AccountDatabase::User &user, const QString &sessionId,
                                                 qint64 issuedAt, qint64 now, const QString &refreshToken) const
{
    const qint64 expiresAt = issuedAt + m_options.accessTokenLifetime;
    const QJsonObject claims{{QStringLiteral("sub"), user.id},
                             {QStringLiteral("email"), user.email},
                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                             {QStringLiteral("aud"), QStringLiteral("authenticated")},
                             {QStringLiteral("session_id"), sessionId},
                             {QStringLiteral("iat"), issuedAt},
                             {QStringLiteral("exp"), expiresAt}};
    return {200,
            toJson({{QStringLiteral("access_token"), QString::fromLatin1(AccessToken::sign(claims, m_secret))},
                    {QStringLiteral("token_type"), QStringLiteral("bearer")},
                    {QStringLiteral("expires_in"), std::max<qint64>(0, expiresAt - now)},
                    {QStringLiteral("expires_at"), expiresAt},
                    {QStringLiteral("refresh_token"), refreshToken},
                    {QStringLiteral("user"), userJson(user)}}),
            {},
            {},
            {}};
}

void AccountServer::signUp(const Request &request, bool offThread, Done done)
{
    QString email;
    QString password;
    if (auto refused = credentials(request.body, &email, &password))
        return done(*refused);
    if (!plausibleEmail(email))
        return done(validationFailed(QStringLiteral("Unable to validate email address: invalid format")));
    // The length is counted in UTF-16 code units, so a character outside the Basic Multilingual
    // Plane counts twice.
    if (password.size() < 6)
        return done(authError(422, QStringLiteral("weak_password"), QStringLiteral("weak_password"),
                              QStringLiteral("Password should be at least 6 characters.")));
    // The user's own metadata, given as "data".
    const QJsonValue data = jsonObject(request.body)->value(QStringLiteral("data"));
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        return done(validationFailed(QStringLiteral("data must be an object")));
    // A missing or null "data" becomes an empty object, so metadata is then "{}".
    const QByteArray metadata = toJson(data.toObject());
    if (metadata.size() > m_options.maxUserMetadataBytes || !ServerJson::isWellFormed(data))
        return done(validationFailed(QStringLiteral("User metadata is too large or not valid Unicode text")));
    // Checks that fail earlier do not count against the rate limit.
    if (auto refused = limitAttempts(request.peer, email))
        return done(*refused);
    const int iterations = m_options.passwordIterations;
    // The hash is computed on the pool first, and only its result goes to the database lane for
    // this e-mail.
    hashWork(
        offThread, [password, iterations] { return PasswordHash::hash(password, iterations); },
        [this, offThread, email, metadata, done](const QString &passwordHash) {
            // The reply is shared so that the worker step can fill it and the queued step can read
            // it afterwards.
            auto reply = std::make_shared<Reply>();
            onDatabase(
                offThread, QStringLiteral("email:") + email,
                [this, reply, email, metadata, passwordHash](AccountDatabase &database) {
                    bool duplicate = false;
                    const auto user = database.createUser(email, passwordHash, &duplicate, metadata);
                    // An address already in use gets 422 and no session.
                    if (duplicate) {
                        *reply = authError(422, QStringLiteral("user_already_exists"), QStringLiteral("user_already_exists"),
                                           QStringLiteral("User already registered"));
                        return;
                    }
                    if (!user) {
                        *reply = unexpectedFailure(QStringLiteral("Could not create the account"));
                        return;
                    }
                    const QString sessionId = database.createSession(user->id);
                    *reply = sessionId.isEmpty() ? unexpectedFailure(QStringLiteral("Could not start a session"))
                                                 : issueSession(database, *user, sessionId);
                },
                [reply, done] { done(*reply); });
        });
}

// An unknown address still performs one verify, against m_unknownUserHash. Known and unknown
// addresses therefore both cost a lookup and a hash.
void AccountServer::signInWithPassword(const Request &request, bool offThread, Done done)
{
    QString email;
    QString password;
    if (auto refused = credentials(request.body, &email, &password))
        return done(*refused);
    if (auto refused = limitAttempts(request.peer, email))
        return done(*refused);
    const QString lane = QStringLiteral("email:") + email;
    auto user = std::make_shared<std::optional<AccountDatabase::User>>();
    onDatabase(
        offThread, lane, [user, email](AccountDatabase &database) { *user = database.userByEmail(email); },
        [this, offThread, lane, user, password, done] {
            const std::optional<QString> known =
                *user ? std::optional<QString>((*user)->passwordHash) : std::nullopt;
            hashWork(
                offThread,
                [password, known, unknown = m_unknownUserHash] {
                    const QString stored = known ? *known : unknown.result();
                    // hashWork carries a QString, so "1" stands for a match and an empty string
                    // for a mismatch.
                    return PasswordHash::verify(password, stored) ? QStringLiteral("1") : QString();
                },
                [this, offThread, lane, user, done](const QString &matches) {
                    if (!*user || matches.isEmpty()) {
                        return done(authError(400, QStringLiteral("invalid_grant"), QStringLiteral("invalid_credentials"),
                                              QStringLiteral("Invalid login credentials")));
                    }
                    auto reply = std::make_shared<Reply>();
                    onDatabase(
                        offThread, lane,
                        [this, user, reply](AccountDatabase &database) {
                            const QString sessionId = database.createSession((*user)->id);
                            *reply = sessionId.isEmpty() ? unexpectedFailure(QStringLiteral("Could not start a session"))
                                                         : issueSession(database, **user, sessionId);
                        },
                        [reply, done] { done(*reply); });
                });
        });
}

// Refresh work runs on a lane keyed by the peer address. The time is read once here, before the
// work is queued, and used for the whole step.
void AccountServer::refresh(const Request &request, bool offThread, Done done)
{
    const auto object = jsonObject(request.body);
    if (!object || !object->value(QStringLiteral("refresh_token")).isString())
        return done(validationFailed(QStringLiteral("A refresh token is required")));
    const QString presented = object->value(QStringLiteral("refresh_token")).toString();
    const QByteArray hash = tokenHash(presented);
    const qint64 now = nowSecs();
    auto reply = std::make_shared<Reply>();
    onDatabase(
        offThread, QStringLiteral("ip:") + request.peer.toString(),
        [this, presented, hash, now, reply](AccountDatabase &database) {
            QString sessionId;
            QString userId;
            qint64 usedAt = 0;
            auto refused = [&](const QString &code, const QString &description) {
                *reply = authError(400, QStringLiteral("invalid_grant"), code, description);
            };
            const AccountDatabase::RefreshUse use =
                database.useRefreshToken(hash, now, refreshReuseInterval, &sessionId, &userId, &usedAt);
            switch (use) {
            case AccountDatabase::RefreshUse::Unknown:
                return refused(QStringLiteral("refresh_token_not_found"),
                               QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
            case AccountDatabase::RefreshUse::AlreadyUsed:
                // A used token coming back means it was copied: whoever holds
                // the session's newer tokens may not be its owner. End the
                // session, so every token issued for it stops working.
                database.revokeSession(sessionId);
                return refused(QStringLiteral("refresh_token_already_used"),
                               QStringLiteral("Invalid Refresh Token: Already Used"));
            case AccountDatabase::RefreshUse::SessionEnded:
                return refused(QStringLiteral("session_not_found"), QStringLiteral("Invalid Refresh Token: Session Ended"));
            case AccountDatabase::RefreshUse::Ok:
            case AccountDatabase::RefreshUse::Reused:
                break;
            }
            const auto user = database.userById(userId);
            if (!user)
                return refused(QStringLiteral("user_not_found"), QStringLiteral("Invalid Refresh Token: User Not Found"));
            // The first use makes the new session. Shortly after, the same
            // token is the same client again (its reply was lost on the way,
            // or two of its requests refreshed at once): it gets that very
            // session again, issued at the first use.
            const QString successor = successorToken(presented);
            // Only the first use stores the successor. A reuse recomputes the same successor from
            // the same token and secret, and gets the same expiry because usedAt is passed as the
            // issue time.
            if (use == AccountDatabase::RefreshUse::Ok && !database.addRefreshToken(tokenHash(successor), sessionId)) {
                *reply = unexpectedFailure(QStringLiteral("Could not store the session"));
                return;
            }
            *reply = sessionReply(*user, sessionId, usedAt, now, successor);
        },
        [reply, done] { done(*reply); });
}

void AccountServer::logout(const Request &request, bool offThread, Done done)
{
    const QByteArray authorization = header(request.headers, "authorization");
    // The publishable key is not accepted as a sign-out token.
    if (bearerToken(authorization).isEmpty() || bearerToken(authorization) == m_options.publishableKey)
        return done(authError(401, QStringLiteral("no_authorization"), QStringLiteral("no_authorization"),
                              QStringLiteral("This endpoint requires a valid Bearer token")));
    // A signed token ends its session even after it expired: signing out
    // must not depend on a refresh first.
    const auto verified = AccessToken::verify(bearerToken(authorization), m_secret, nowSecs());
    if (verified.check != AccessToken::Check::Valid && verified.check != AccessToken::Check::Expired)
        return done(authError(401, QStringLiteral("bad_jwt"), QStringLiteral("bad_jwt"), QStringLiteral("Invalid token")));
    QString scope = QStringLiteral("global");
    // The scope defaults to global; if scope appears more than once, the last one wins.
    for (const auto &[key, value] : TableQuery::queryItems(request.rawQuery).value_or(QList<std::pair<QString, QString>>())) {
        if (key == QLatin1String("scope"))
            scope = value;
    }
    if (scope != QLatin1String("global") && scope != QLatin1String("local") && scope != QLatin1String("others"))
        return done(validationFailed(QStringLiteral("Unsupported logout scope \"%1\"").arg(scope)));
    const QString userId = verified.claims.value(QStringLiteral("sub")).toString();
    const QString sessionId = verified.claims.value(QStringLiteral("session_id")).toString();
    // The token's claims choose the user lane, so sign-outs for one user share a lane.
    onDatabase(
        offThread, QStringLiteral("user:") + userId,
        [userId, sessionId, scope](AccountDatabase &database) {
            // The session the token belongs to must be the user's.
            if (!database.isSessionActive(sessionId, userId))
                return;
            // local ends only this session. global ends all of the user's sessions (the empty id
            // excludes none), and others ends all but this one.
            if (scope == QLatin1String("local"))
                database.revokeSession(sessionId);
            else
                database.revokeUserSessions(userId, scope == QLatin1String("others") ? sessionId : QString());
        },
        [done] { done({204, {}, {}, {}, {}}); });
}

void AccountServer::currentUser(const Request &request, bool offThread, Done done)
{
    const QByteArray token = bearerToken(header(request.headers, "authorization"));
    if (token.isEmpty() || token == m_options.publishableKey)
        return done(authError(401, QStringLiteral("no_authorization"), QStringLiteral("no_authorization"),
                              QStringLiteral("This endpoint requires a valid Bearer token")));
    // Unlike logout, an expired token is refused here, with a 403 whose message says why.
    const auto verified = AccessToken::verify(token, m_secret, nowSecs());
    if (verified.check != AccessToken::Check::Valid)
        return done(authError(403, QStringLiteral("bad_jwt"), QStringLiteral("bad_jwt"),
                              verified.check == AccessToken::Check::Expired
                                  ? QStringLiteral("invalid JWT: token is expired")
                                  : QStringLiteral("invalid JWT: unable to parse or verify signature")));
    const QString userId = verified.claims.value(QStringLiteral("sub")).toString();
    const QString sessionId = verified.claims.value(QStringLiteral("session_id")).toString();
    auto reply = std::make_shared<Reply>();
    onDatabase(
        offThread, QStringLiteral("user:") + userId,
        [reply, userId, sessionId](AccountDatabase &database) {
            // The user is looked up only when the token's session is still active and belongs to
            // that user. Otherwise the reply is session_not_found.
            const auto user = database.isSessionActive(sessionId, userId) ? database.userById(userId) : std::nullopt;
            *reply = user ? Reply{200, toJson(userJson(*user)), {}, {}, {}}
                          : authError(403, QStringLiteral("session_not_found"), QStringLiteral("session_not_found"),
                                      QStringLiteral("Session from session_id claim in JWT does not exist"));
        },
        [reply, done] { done(*reply); });
}

std::optional<AccountServer::Reply> AccountServer::authenticate(const QByteArray &authorization, Caller *caller) const
{
    // No token, or the publishable key in its place: the anonymous role,
    // which sees no rows.
    if (authorization.isEmpty() || bearerToken(authorization) == m_options.publishableKey)
        return std::nullopt;
    const auto verified = AccessToken::verify(bearerToken(authorization), m_secret, nowSecs());
    if (verified.check == AccessToken::Check::Expired)
        return restError(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
    if (verified.check != AccessToken::Check::Valid)
        return restError(401, QStringLiteral("PGRST301"), QStringLiteral("Invalid JWT"));
    const QString userId = verified.claims.value(QStringLiteral("sub")).toString();
    // A validly signed token without a subject is refused, because every row lookup needs a user
    // id.
    if (userId.isEmpty())
        return restError(401, QStringLiteral("PGRST301"), QStringLiteral("Invalid JWT"));
    caller->anonymous = false;
    caller->userId = userId;
    caller->sessionId = verified.claims.value(QStringLiteral("session_id")).toString();
    return std::nullopt;
}

// checkHead has already refused unknown tables and bad tokens. The caller is worked out again
// because checkHead's Caller is not kept.
void AccountServer::rest(const Request &request, bool offThread, Done done)
{
    const AccountDatabase::Table *table = AccountDatabase::table(request.path.mid(restPrefix.size()));
    Caller caller;
    if (auto refused = authenticate(header(request.headers, "authorization"), &caller))
        return done(*refused);
    if (!table)
        return done(restError(404, QStringLiteral("42P01"), QStringLiteral("relation does not exist")));
    // Anonymous callers have an empty user id, so all of them share the lane "user:".
    const QString lane = QStringLiteral("user:") + caller.userId;
    const TableRequest::Limits limits{m_options.maxSettingsBytes, m_options.maxPresetsPerUser};
    const TableRequest::Headers headers{header(request.headers, "prefer"), header(request.headers, "accept")};
    auto reply = std::make_shared<Reply>();
    onDatabase(
        offThread, lane,
        [reply, table, caller, limits, headers, request, lane](AccountDatabase &database) {
            // The session is checked on the worker just before the table work runs, so a request
            // queued behind a sign-out of its session is refused.
            if (!caller.anonymous && !database.isSessionActive(caller.sessionId, caller.userId)) {
                *reply = restError(401, QStringLiteral("PGRST301"), QStringLiteral("Session has ended"));
                return;
            }
            TableRequest tableRequest(database, *table, caller.userId, limits);
            *reply = tableRequest.run(request.method, request.rawQuery, headers, request.body);
            // Later pieces of a stream are computed on the lane that produced the first one.
            if (reply->stream)
                reply->stream->lane = lane;
        },
        [reply, done] { done(*reply); });
}
