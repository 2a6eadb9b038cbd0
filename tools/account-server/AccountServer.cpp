#include "AccountServer.h"

#include "AccessToken.h"
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrl>

namespace {

using Reply = AccountServer::Reply;

QByteArray toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Reply authError(int status, const QString &code, const QString &description)
{
    return {status, toJson({{QStringLiteral("error"), code}, {QStringLiteral("error_description"), description}})};
}

Reply restError(int status, const QString &code, const QString &message)
{
    return {status, toJson({{QStringLiteral("code"), code}, {QStringLiteral("message"), message}})};
}

QByteArray header(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The members of a query string, decoded, in their order.
QList<std::pair<QString, QString>> queryItems(const QByteArray &rawQuery)
{
    QList<std::pair<QString, QString>> items;
    if (rawQuery.isEmpty())
        return items;
    for (const QByteArray &pair : rawQuery.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        items.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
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

bool plausibleEmail(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at > 0 && at == email.lastIndexOf(QLatin1Char('@')) && at < email.size() - 1
        && !email.contains(QLatin1Char(' '));
}

QByteArray bearerToken(const QByteArray &authorization)
{
    static const QByteArray prefix("Bearer ");
    if (!authorization.startsWith(prefix))
        return {};
    return authorization.mid(prefix.size()).trimmed();
}

} // namespace

AccountServer::AccountServer(AccountDatabase &database, Options options, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_database(database)
    , m_options(std::move(options))
    , m_secret(database.tokenSecret())
{
}

qint64 AccountServer::nowSecs() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentSecsSinceEpoch();
}

bool AccountServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QByteArray method;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: method = "GET"; break;
    case QHttpServerRequest::Method::Post: method = "POST"; break;
    case QHttpServerRequest::Method::Patch: method = "PATCH"; break;
    case QHttpServerRequest::Method::Put: method = "PUT"; break;
    case QHttpServerRequest::Method::Delete: method = "DELETE"; break;
    default: method = "OTHER"; break;
    }
    const Reply reply = handle(method, request.url(), request.headers(), request.body());
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    if (reply.body.isEmpty())
        responder.write(status);
    else
        responder.write(reply.body, QByteArrayLiteral("application/json; charset=utf-8"), status);
    return true;
}

void AccountServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

AccountServer::Reply AccountServer::handle(const QByteArray &method, const QUrl &url,
                                           const QList<QPair<QByteArray, QByteArray>> &headers,
                                           const QByteArray &body)
{
    const QString path = url.path(QUrl::FullyDecoded);
    const QByteArray rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray apikey = header(headers, "apikey");
    if (apikey.isEmpty())
        return {401, toJson({{QStringLiteral("message"), QStringLiteral("No API key found in request")}})};
    if (m_options.publishableKey.isEmpty() || apikey != m_options.publishableKey)
        return {401, toJson({{QStringLiteral("message"), QStringLiteral("Invalid API key")}})};

    const QByteArray authorization = header(headers, "authorization");
    if (path == QLatin1String("/auth/v1/signup")) {
        if (method != "POST")
            return authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
        return signUp(body);
    }
    if (path == QLatin1String("/auth/v1/token")) {
        if (method != "POST")
            return authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
        QString grant;
        for (const auto &[key, value] : queryItems(rawQuery)) {
            if (key == QLatin1String("grant_type"))
                grant = value;
        }
        if (grant == QLatin1String("password"))
            return signInWithPassword(body);
        if (grant == QLatin1String("refresh_token"))
            return refresh(body);
        return authError(400, QStringLiteral("unsupported_grant_type"),
                         QStringLiteral("grant_type must be password or refresh_token"));
    }
    if (path == QLatin1String("/auth/v1/logout")) {
        if (method != "POST")
            return authError(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
        return logout(authorization);
    }
    static const QString restPrefix = QStringLiteral("/rest/v1/");
    if (path.startsWith(restPrefix)) {
        return rest(method, path.mid(restPrefix.size()), rawQuery, authorization, header(headers, "prefer"),
                    body);
    }
    return {404, toJson({{QStringLiteral("message"), QStringLiteral("Not found")}})};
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

AccountServer::Reply AccountServer::signUp(const QByteArray &body)
{
    const auto object = jsonObject(body);
    if (!object || !object->value(QStringLiteral("email")).isString()
        || !object->value(QStringLiteral("password")).isString())
        return authError(400, QStringLiteral("validation_failed"), QStringLiteral("An email and a password are required"));
    const QString email = object->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = object->value(QStringLiteral("password")).toString();
    if (!plausibleEmail(email))
        return authError(400, QStringLiteral("validation_failed"),
                         QStringLiteral("Unable to validate email address: invalid format"));
    if (password.size() < 6)
        return authError(422, QStringLiteral("weak_password"), QStringLiteral("Password should be at least 6 characters."));
    bool duplicate = false;
    const auto user = m_database.createUser(email, PasswordHash::hash(password, m_options.passwordIterations),
                                            &duplicate);
    if (duplicate)
        return authError(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    if (!user)
        return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not create the account"));
    const QString sessionId = m_database.createSession(user->id);
    if (sessionId.isEmpty())
        return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not start a session"));
    return issueSession(*user, sessionId);
}

AccountServer::Reply AccountServer::signInWithPassword(const QByteArray &body)
{
    const auto object = jsonObject(body);
    if (!object || !object->value(QStringLiteral("email")).isString()
        || !object->value(QStringLiteral("password")).isString())
        return authError(400, QStringLiteral("invalid_request"), QStringLiteral("An email and a password are required"));
    const QString email = object->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = object->value(QStringLiteral("password")).toString();
    const auto user = m_database.userByEmail(email);
    // An unknown address costs the same work as a wrong password.
    static const QString unknownUserHash = PasswordHash::hash(QStringLiteral("unknown"), m_options.passwordIterations);
    const bool matches = PasswordHash::verify(password, user ? user->passwordHash : unknownUserHash);
    if (!user || !matches)
        return authError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid login credentials"));
    const QString sessionId = m_database.createSession(user->id);
    if (sessionId.isEmpty())
        return authError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not start a session"));
    return issueSession(*user, sessionId);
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

QJsonObject AccountServer::rowToJson(const AccountDatabase::Table &table, const AccountDatabase::Row &row,
                                     const QStringList &columns) const
{
    QJsonObject object;
    for (const QString &name : columns) {
        const AccountDatabase::Column *column = table.column(name);
        const QVariant value = row.value(name);
        if (value.isNull()) {
            object.insert(name, QJsonValue::Null);
            continue;
        }
        switch (column->type) {
        case AccountDatabase::ColumnType::Json: {
            const QJsonDocument document = QJsonDocument::fromJson("[" + value.toByteArray() + "]");
            object.insert(name, document.array().isEmpty() ? QJsonValue() : document.array().first());
            break;
        }
        case AccountDatabase::ColumnType::Bool:
            object.insert(name, value.toLongLong() != 0);
            break;
        case AccountDatabase::ColumnType::Text:
        case AccountDatabase::ColumnType::Timestamp:
            object.insert(name, value.toString());
            break;
        }
    }
    return object;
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

    // Query: select, order, limit, on_conflict, and column=eq.value filters.
    QStringList columns;
    for (const auto &c : table->columns)
        columns << c.name;
    QList<std::pair<QString, bool>> order;
    int limit = -1;
    QString onConflict;
    AccountDatabase::Values filters;
    for (const auto &[key, value] : queryItems(rawQuery)) {
        if (key == QLatin1String("select")) {
            if (value != QLatin1String("*")) {
                columns.clear();
                for (const QString &name : value.split(QLatin1Char(','))) {
                    if (!table->column(name.trimmed())) {
                        return restError(400, QStringLiteral("42703"),
                                         QStringLiteral("column %1.%2 does not exist").arg(table->name, name));
                    }
                    columns << name.trimmed();
                }
            }
        } else if (key == QLatin1String("order")) {
            for (const QString &term : value.split(QLatin1Char(','))) {
                const QStringList parts = term.split(QLatin1Char('.'));
                const bool known = !parts.isEmpty() && table->column(parts[0]);
                const bool direction = parts.size() == 1
                    || (parts.size() == 2 && (parts[1] == QLatin1String("asc") || parts[1] == QLatin1String("desc")));
                if (!known || !direction)
                    return restError(400, QStringLiteral("PGRST100"), QStringLiteral("unsupported order: %1").arg(term));
                order.append({parts[0], parts.size() == 1 || parts[1] == QLatin1String("asc")});
            }
        } else if (key == QLatin1String("limit")) {
            bool ok = false;
            limit = value.toInt(&ok);
            if (!ok || limit < 0)
                return restError(400, QStringLiteral("PGRST100"), QStringLiteral("limit must be a whole number"));
        } else if (key == QLatin1String("on_conflict")) {
            onConflict = value;
        } else {
            if (!table->column(key))
                return restError(400, QStringLiteral("42703"),
                                 QStringLiteral("column %1.%2 does not exist").arg(table->name, key));
            if (!value.startsWith(QLatin1String("eq.")))
                return restError(400, QStringLiteral("PGRST100"), QStringLiteral("only eq. filters are supported"));
            filters.append({key, value.mid(3)});
        }
    }
    bool returnRepresentation = false;
    bool mergeDuplicates = false;
    for (const QByteArray &preference : prefer.split(',')) {
        const QByteArray p = preference.trimmed();
        if (p == "return=representation")
            returnRepresentation = true;
        else if (p == "resolution=merge-duplicates")
            mergeDuplicates = true;
    }

    auto rowsReply = [&](int status, const QList<AccountDatabase::Row> &rows) -> Reply {
        if (!returnRepresentation && method != "GET")
            return {status == 201 ? 201 : 204, {}};
        QJsonArray array;
        for (const auto &row : rows)
            array.append(rowToJson(*table, row, columns));
        return {status, QJsonDocument(array).toJson(QJsonDocument::Compact)};
    };
    const QString rlsMessage =
        QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table->name);

    // Values of a request body, checked against the table's writable columns.
    auto valuesOf = [&](const QJsonObject &object, AccountDatabase::Values *values) -> std::optional<Reply> {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const AccountDatabase::Column *column = table->column(it.key());
            if (!column || !column->writable) {
                return restError(400, QStringLiteral("PGRST204"),
                                 QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                     .arg(it.key(), table->name));
            }
            const QJsonValue value = it.value();
            if (value.isNull()) {
                if (column->required) {
                    return restError(400, QStringLiteral("23502"),
                                     QStringLiteral("null value in column \"%1\" violates not-null constraint")
                                         .arg(column->name));
                }
                values->append({column->name, QVariant()});
                continue;
            }
            bool typeOk = true;
            QVariant stored;
            switch (column->type) {
            case AccountDatabase::ColumnType::Text:
                typeOk = value.isString();
                stored = value.toString();
                break;
            case AccountDatabase::ColumnType::Json: {
                QJsonArray wrapper{value};
                QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
                stored = QString::fromUtf8(text.mid(1, text.size() - 2));
                break;
            }
            case AccountDatabase::ColumnType::Bool:
                typeOk = value.isBool();
                stored = value.toBool();
                break;
            case AccountDatabase::ColumnType::Timestamp: {
                typeOk = value.isString()
                    && QDateTime::fromString(value.toString(), Qt::ISODateWithMs).isValid();
                stored = value.toString();
                break;
            }
            }
            if (!typeOk) {
                return restError(400, QStringLiteral("22P02"),
                                 QStringLiteral("invalid input for column \"%1\"").arg(column->name));
            }
            if (column->name == QLatin1String("user_id") && stored.toString() != caller.userId)
                return restError(403, QStringLiteral("42501"), rlsMessage);
            values->append({column->name, stored});
        }
        return std::nullopt;
    };

    if (method == "GET") {
        if (caller.anonymous)
            return rowsReply(200, {});
        const auto rows = m_database.select(*table, caller.userId, filters, order, limit);
        if (!rows)
            return restError(500, QStringLiteral("XX000"), QStringLiteral("The table could not be read"));
        return rowsReply(200, *rows);
    }

    if (method == "POST") {
        if (caller.anonymous)
            return restError(401, QStringLiteral("42501"), rlsMessage);
        if (!onConflict.isEmpty() && onConflict != table->uniqueColumn) {
            return restError(400, QStringLiteral("42P10"),
                             QStringLiteral("no unique constraint matches the on_conflict columns"));
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        QList<QJsonObject> objects;
        if (document.isObject()) {
            objects << document.object();
        } else if (document.isArray()) {
            for (const QJsonValue &value : document.array()) {
                if (!value.isObject())
                    return restError(400, QStringLiteral("PGRST102"), QStringLiteral("All rows must be objects"));
                objects << value.toObject();
            }
        } else {
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Invalid body: expected JSON"));
        }
        QList<AccountDatabase::Values> inserts;
        for (const QJsonObject &object : objects) {
            AccountDatabase::Values values;
            if (auto refused = valuesOf(object, &values))
                return *refused;
            bool hasUser = false;
            for (const auto &entry : values)
                hasUser = hasUser || entry.first == QLatin1String("user_id");
            if (!hasUser)
                values.prepend({QStringLiteral("user_id"), caller.userId});
            for (const auto &column : table->columns) {
                bool present = false;
                for (const auto &entry : values)
                    present = present || entry.first == column.name;
                if (column.required && !present) {
                    return restError(400, QStringLiteral("23502"),
                                     QStringLiteral("null value in column \"%1\" violates not-null constraint")
                                         .arg(column.name));
                }
            }
            inserts << values;
        }
        QList<AccountDatabase::Row> rows;
        for (const auto &values : inserts) {
            bool conflict = false;
            const auto row = m_database.insert(*table, values, mergeDuplicates && !onConflict.isEmpty(), &conflict);
            if (conflict) {
                return restError(409, QStringLiteral("23505"),
                                 QStringLiteral("duplicate key value violates unique constraint \"%1_%2_key\"")
                                     .arg(table->name, table->uniqueColumn));
            }
            if (!row)
                return restError(500, QStringLiteral("XX000"), QStringLiteral("The row could not be written"));
            rows << *row;
        }
        return rowsReply(201, rows);
    }

    if (method == "PATCH") {
        const auto object = jsonObject(body);
        if (!object)
            return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Invalid body: expected a JSON object"));
        if (caller.anonymous)
            return rowsReply(200, {});
        AccountDatabase::Values values;
        if (auto refused = valuesOf(*object, &values))
            return *refused;
        const auto rows = m_database.update(*table, caller.userId, filters, values);
        if (!rows)
            return restError(500, QStringLiteral("XX000"), QStringLiteral("The rows could not be written"));
        return rowsReply(200, *rows);
    }

    return restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
}
