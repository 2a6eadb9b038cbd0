/*
 * Keeps one SQLite connection to the account store, and runs every query through it by the
 * connection's unique name. open sets up the file and its schema, while openConnection only joins
 * a file that open has set up. Generic row access works from the static Table descriptions:
 * insert, selectWhere, matchingSeqs, update and remove take their table and column names only from
 * those lists, and caller values go in as positional bindings. The multi-step operations leave
 * their check and their write as separate statements, so they hold together only between begin()
 * and commit(). Failing statements leave their text in m_lastError, which is never cleared on
 * success.
 */
#include "AccountDatabase.h"
#include "DatabaseFiles.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Text UUID without braces, used for row ids, session ids and connection names.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Unknown column names make insert, update and rowCount fail before any SQL is built.
bool knownColumn(const AccountDatabase::Table &table, const QString &name)
{
    return table.column(name) != nullptr;
}

} // namespace

const AccountDatabase::Column *AccountDatabase::Table::column(const QString &name) const
{
    for (const Column &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

const AccountDatabase::Table &AccountDatabase::presetsTable()
{
    // Each entry reads name, type, writable, required and, for name only, a 200-character limit.
    // id and the time stamps are not writable because insert fills them. seq, the SQL key, is
    // absent, so selects never return it. Clashes are found on id.
    static const Table table{
        QStringLiteral("velmorax_presets"),
        {{QStringLiteral("id"), ColumnType::Uuid, false, false},
         {QStringLiteral("user_id"), ColumnType::Uuid, true, true},
         {QStringLiteral("name"), ColumnType::Text, true, true, 200},
         {QStringLiteral("settings"), ColumnType::Json, true, true},
         {QStringLiteral("is_favorite"), ColumnType::Bool, true, false},
         {QStringLiteral("last_used_at"), ColumnType::Timestamp, true, false},
         {QStringLiteral("created_at"), ColumnType::Timestamp, false, false},
         {QStringLiteral("updated_at"), ColumnType::Timestamp, false, false}},
        QStringLiteral("id")};
    return table;
}

const AccountDatabase::Table &AccountDatabase::preferencesTable()
{
    // user_id is the unique column, matching the UNIQUE constraint in the schema. So each user has
    // at most one row, and an insert with mergeDuplicates updates it.
    static const Table table{
        QStringLiteral("velmorax_user_preferences"),
        {{QStringLiteral("user_id"), ColumnType::Uuid, true, true},
         {QStringLiteral("settings"), ColumnType::Json, true, true},
         {QStringLiteral("created_at"), ColumnType::Timestamp, false, false},
         {QStringLiteral("updated_at"), ColumnType::Timestamp, false, false}},
        QStringLiteral("user_id")};
    return table;
}

// Returns null for any name other than the two described tables.
const AccountDatabase::Table *AccountDatabase::table(const QString &name)
{
    if (name == presetsTable().name)
        return &presetsTable();
    if (name == preferencesTable().name)
        return &preferencesTable();
    return nullptr;
}

// Each object gets its own connection name, so several objects, one per worker, can coexist in
// QSqlDatabase's registry.
AccountDatabase::AccountDatabase()
    : m_connection(QStringLiteral("velmorax-account-") + newId())
{
}

// The inner scope drops the local QSqlDatabase handle before removeDatabase, which expects no
// handle to that connection to remain.
AccountDatabase::~AccountDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Milliseconds are followed by three literal zeros, giving six fraction digits and a fixed +00:00
// offset.
QString AccountDatabase::now()
{
    // Fixed width, so text order is time order.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000+00:00"));
}

// Values bind positionally, in list order, to the ? marks. On failure the driver's message goes to
// m_lastError and false is returned.
bool AccountDatabase::exec(const QString &sql, const QVariantList &bindings)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.prepare(sql)) {
        m_lastError = query.lastError().text();
        return false;
    }
    for (const QVariant &value : bindings)
        query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

// m_path first holds the given path and then the resolved one. exposed reports whether other users
// could open the files, which only open() acts on.
bool AccountDatabase::openDatabase(const QString &path, bool *exposed, QString *error)
{
    m_path = path;
    QString resolved;
    if (!DatabaseFiles::makePrivate(path, &resolved, exposed, error))
        return false;
    // The workers' connections open the same file by the same path.
    m_path = resolved;
    DatabaseFiles::beforeOpen(resolved);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(resolved);
    // Writers on other connections hold the lock briefly; wait for them.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // SQLite turns foreign keys off by default and per connection, so every connection must enable
    // them for the REFERENCES clauses to be enforced.
    if (!exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        if (error)
            *error = m_lastError;
        return false;
    }
    return true;
}

// Creates no tables and ignores exposure, so it relies on open() having run first on the same
// file.
bool AccountDatabase::openConnection(const QString &path, QString *error)
{
    bool exposed = false;
    return openDatabase(path, &exposed, error);
}

bool AccountDatabase::begin()
{
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool AccountDatabase::commit()
{
    return exec(QStringLiteral("COMMIT"));
}

void AccountDatabase::rollback()
{
    exec(QStringLiteral("ROLLBACK"));
}

// Statements run in list order and stop at the first failure, whose message goes to *error.
bool AccountDatabase::open(const QString &path, QString *error)
{
    bool exposed = false;
    if (!openDatabase(path, &exposed, error))
        return false;
    // WAL mode is stored in the file itself; it lets readers on other connections proceed while
    // one connection writes. Every CREATE uses IF NOT EXISTS, so reopening an existing database is
    // a no-op.
    const QStringList schema = {
        QStringLiteral("PRAGMA journal_mode = WAL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS server_settings (key TEXT PRIMARY KEY, value BLOB NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,"
                       " password_hash TEXT NOT NULL, created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY,"
                       " user_id TEXT NOT NULL REFERENCES users(id), created_at TEXT NOT NULL,"
                       " revoked INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS refresh_tokens (token_hash BLOB PRIMARY KEY,"
                       " session_id TEXT NOT NULL REFERENCES sessions(id), used INTEGER NOT NULL DEFAULT 0,"
                       " created_at TEXT NOT NULL, used_at INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS velmorax_presets (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " id TEXT NOT NULL UNIQUE, user_id TEXT NOT NULL REFERENCES users(id), name TEXT NOT NULL,"
                       " settings TEXT NOT NULL, is_favorite INTEGER NOT NULL DEFAULT 0, last_used_at TEXT,"
                       " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS velmorax_user_preferences (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " user_id TEXT NOT NULL UNIQUE REFERENCES users(id), settings TEXT NOT NULL,"
                       " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS velmorax_presets_user ON velmorax_presets (user_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS sessions_user ON sessions (user_id)"),
    };
    for (const QString &statement : schema) {
        if (!exec(statement)) {
            if (error)
                *error = m_lastError;
            return false;
        }
    }
    // Databases made before users had metadata, or before refresh tokens
    // noted when they were used, gain the column.
    auto hasColumn = [this](const QString &table, const QString &column) {
        QSqlQuery columns(QSqlDatabase::database(m_connection));
        bool found = false;
        if (columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            while (columns.next())
                found = found || columns.value(1).toString() == column;
        }
        return found;
    };
    struct Addition
    {
        QString table;
        QString column;
        QString definition;
    };
    // SQLite accepts ADD COLUMN with NOT NULL only when a default is given, hence DEFAULT '{}' for
    // existing users.
    const QList<Addition> additions = {
        {QStringLiteral("users"), QStringLiteral("user_metadata"), QStringLiteral("TEXT NOT NULL DEFAULT '{}'")},
        {QStringLiteral("refresh_tokens"), QStringLiteral("used_at"), QStringLiteral("INTEGER")},
    };
    for (const Addition &addition : additions) {
        if (!hasColumn(addition.table, addition.column)
            && !exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                         .arg(addition.table, addition.column, addition.definition))) {
            if (error)
                *error = m_lastError;
            return false;
        }
    }
    // Runs after the schema statements because it writes to server_settings and sessions.
    if (exposed && !endExposedSecret()) {
        if (error)
            *error = m_lastError;
        return false;
    }
    return true;
}

bool AccountDatabase::endExposedSecret()
{
    // Whoever could read the files may hold a copy of the secret (and could
    // sign any token with it); whoever could write them may have put in one
    // of their own. Making them private does not take it back: a new secret
    // is made on first use, and every session ends, so no access token or
    // refresh token issued before stays good.
    if (!begin())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT 1 FROM server_settings WHERE key = ?"));
    query.addBindValue(QStringLiteral("token_secret"));
    // The row's presence only decides whether to warn. A fresh database has no secret, so there is
    // nothing to report.
    const bool hadSecret = query.exec() && query.next();
    // Releases the read statement before the same connection writes to the table.
    query.finish();
    // Deleting the secret makes tokenSecret() create a new one on its next call. Revoking every
    // session makes useRefreshToken answer SessionEnded for all earlier refresh tokens.
    if (!exec(QStringLiteral("DELETE FROM server_settings WHERE key = ?"), {QStringLiteral("token_secret")})
        || !exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE revoked = 0")) || !commit()) {
        rollback();
        return false;
    }
    if (hadSecret)
        qWarning("velmorax-account-server: other users could read or write the files of %s until now: a new token "
                 "signing secret replaces the old one and every session has ended, so users sign in again",
                 qPrintable(m_path));
    return true;
}

QByteArray AccountDatabase::tokenSecret()
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT value FROM server_settings WHERE key = ?"));
    query.addBindValue(QStringLiteral("token_secret"));
    if (query.exec() && query.next())
        return query.value(0).toByteArray();
    // 32 random bytes are filled as 8 quint32 words from the system generator.
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
    // If storing fails, an empty secret comes back, which AccessToken::verify refuses.
    if (!exec(QStringLiteral("INSERT INTO server_settings (key, value) VALUES (?, ?)"),
              {QStringLiteral("token_secret"), secret}))
        return {};
    return secret;
}

// duplicate must point to a valid bool; it is set on every path.
std::optional<AccountDatabase::User> AccountDatabase::createUser(const QString &email, const QString &passwordHash,
                                                                  bool *duplicate, const QByteArray &userMetadata)
{
    *duplicate = false;
    if (userByEmail(email)) {
        *duplicate = true;
        return std::nullopt;
    }
    User user{newId(), email, passwordHash, now(), userMetadata};
    // The UNIQUE constraint on email catches a row created between the lookup and this insert. The
    // recheck then tells a duplicate apart from other failures.
    if (!exec(QStringLiteral("INSERT INTO users (id, email, password_hash, created_at, user_metadata)"
                             " VALUES (?, ?, ?, ?, ?)"),
              {user.id, user.email, user.passwordHash, user.createdAt, QString::fromUtf8(userMetadata)})) {
        // Another connection may have made the same address in between.
        *duplicate = userByEmail(email).has_value();
        return std::nullopt;
    }
    return user;
}

// The address is matched exactly as stored; no case folding or trimming is done here.
std::optional<AccountDatabase::User> AccountDatabase::userByEmail(const QString &email)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT id, email, password_hash, created_at, user_metadata FROM users WHERE email = ?"));
    query.addBindValue(email);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return User{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                query.value(3).toString(), query.value(4).toString().toUtf8()};
}

std::optional<AccountDatabase::User> AccountDatabase::userById(const QString &id)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT id, email, password_hash, created_at, user_metadata FROM users WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return User{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                query.value(3).toString(), query.value(4).toString().toUtf8()};
}

// An empty string means the insert failed.
QString AccountDatabase::createSession(const QString &userId)
{
    const QString id = newId();
    if (!exec(QStringLiteral("INSERT INTO sessions (id, user_id, created_at) VALUES (?, ?, ?)"), {id, userId, now()}))
        return {};
    return id;
}

// The session must exist, belong to userId and not be revoked. A query failure counts as inactive.
bool AccountDatabase::isSessionActive(const QString &sessionId, const QString &userId)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT 1 FROM sessions WHERE id = ? AND user_id = ? AND revoked = 0"));
    query.addBindValue(sessionId);
    query.addBindValue(userId);
    return query.exec() && query.next();
}

void AccountDatabase::revokeSession(const QString &sessionId)
{
    exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE id = ?"), {sessionId});
}

// With an empty keepSessionId every session of the user is revoked, including the caller's.
void AccountDatabase::revokeUserSessions(const QString &userId, const QString &keepSessionId)
{
    if (keepSessionId.isEmpty())
        exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE user_id = ?"), {userId});
    else
        exec(QStringLiteral("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id <> ?"), {userId, keepSessionId});
}

// tokenHash is the table's primary key, so adding the same hash twice fails.
bool AccountDatabase::addRefreshToken(const QByteArray &tokenHash, const QString &sessionId)
{
    return exec(QStringLiteral("INSERT INTO refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)"),
                {tokenHash, sessionId, now()});
}

AccountDatabase::RefreshUse AccountDatabase::useRefreshToken(const QByteArray &tokenHash, qint64 now,
                                                             qint64 reuseInterval, QString *sessionId, QString *userId,
                                                             qint64 *usedAt)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery lookup(db);
    lookup.prepare(QStringLiteral("SELECT r.session_id, s.user_id, s.revoked FROM refresh_tokens r"
                                  " JOIN sessions s ON s.id = r.session_id WHERE r.token_hash = ?"));
    lookup.addBindValue(tokenHash);
    // Unknown covers both a missing hash and a failing query. Otherwise sessionId and userId are
    // filled in, even for SessionEnded.
    if (!lookup.exec() || !lookup.next())
        return RefreshUse::Unknown;
    *sessionId = lookup.value(0).toString();
    *userId = lookup.value(1).toString();
    if (lookup.value(2).toInt() != 0)
        return RefreshUse::SessionEnded;
    lookup.finish();

    QSqlQuery mark(db);
    // The used = 0 condition makes the claim atomic. Of two uses racing on one token, only one
    // updates a row and gets Ok.
    mark.prepare(QStringLiteral("UPDATE refresh_tokens SET used = 1, used_at = ? WHERE token_hash = ? AND used = 0"));
    mark.addBindValue(now);
    mark.addBindValue(tokenHash);
    if (mark.exec() && mark.numRowsAffected() == 1) {
        *usedAt = now;
        return RefreshUse::Ok;
    }
    mark.finish();

    // Used before: when, decides whether it is the same client asking again.
    QSqlQuery first(db);
    first.prepare(QStringLiteral("SELECT used_at FROM refresh_tokens WHERE token_hash = ?"));
    first.addBindValue(tokenHash);
    if (first.exec() && first.next() && !first.value(0).isNull()) {
        const qint64 firstUse = first.value(0).toLongLong();
        // For example, with a first use at 1000 and reuseInterval 30, a call at 1030 gives Reused
        // and one at 1031 gives AlreadyUsed. A clock behind the first use also gives AlreadyUsed.
        if (now >= firstUse && now - firstUse <= reuseInterval) {
            *usedAt = firstUse;
            return RefreshUse::Reused;
        }
    }
    return RefreshUse::AlreadyUsed;
}

// Only tables with a user_id column can be counted. Both described tables have one.
std::optional<qint64> AccountDatabase::rowCount(const Table &table, const QString &userId)
{
    if (!knownColumn(table, QStringLiteral("user_id")))
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ?").arg(table.name)))
        return std::nullopt;
    query.addBindValue(userId);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// where is caller SQL spliced in as is, and its values come from bindings. Each returned Row maps
// every described column name to the value SQLite stored; a negative limit omits LIMIT.
std::optional<QList<AccountDatabase::Row>> AccountDatabase::selectWhere(const Table &table, const QString &where,
                                                                        const QVariantList &bindings,
                                                                        const QString &orderBy, int limit)
{
    QStringList names;
    for (const Column &c : table.columns)
        names << c.name;
    // Columns are listed in description order, which is also the order used to read them back by
    // index below.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(QLatin1String(", ")), table.name, where);
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    QVariantList allBindings = bindings;
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        allBindings << limit;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.prepare(sql)) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    for (const QVariant &value : allBindings)
        query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    QList<Row> rows;
    while (query.next()) {
        Row row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], query.value(i));
        rows << row;
    }
    return rows;
}

// The caller's values are extended with server-filled columns, checked against the description and
// written. The stored row is then read back, so defaults and ids appear in the result.
std::optional<AccountDatabase::Row> AccountDatabase::insert(const Table &table, const Values &values,
                                                            bool mergeDuplicates, bool ignoreDuplicates,
                                                            bool *conflict)
{
    *conflict = false;
    Values all = values;
    const QString stamp = now();
    auto has = [&all](const QString &name) {
        for (const auto &entry : all) {
            if (entry.first == name)
                return true;
        }
        return false;
    };
    // A caller-given id is kept; otherwise a new UUID becomes both the row's id and, for presets,
    // its unique value.
    if (table.column(QStringLiteral("id")) && !has(QStringLiteral("id")))
        all.append({QStringLiteral("id"), newId()});
    if (table.column(QStringLiteral("is_favorite")) && !has(QStringLiteral("is_favorite")))
        all.append({QStringLiteral("is_favorite"), false});
    // Time stamps are always appended, so created_at and updated_at both equal stamp on a fresh
    // row.
    all.append({QStringLiteral("created_at"), stamp});
    all.append({QStringLiteral("updated_at"), stamp});

    QStringList names;
    QStringList marks;
    QVariantList bindings;
    QString uniqueValue;
    for (const auto &[name, value] : all) {
        // Any name not in the description aborts the insert before SQL is built, which is what
        // keeps column names fixed.
        if (!knownColumn(table, name))
            return std::nullopt;
        names << name;
        marks << QStringLiteral("?");
        bindings << value;
        if (name == table.uniqueColumn)
            uniqueValue = value.toString();
    }

    QSqlQuery existing(QSqlDatabase::database(m_connection));
    existing.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table.name, table.uniqueColumn));
    existing.addBindValue(uniqueValue);
    const bool clash = existing.exec() && existing.next();
    existing.finish();
    // An empty Row, unlike nullopt, signals that nothing was written but nothing failed either.
    if (clash && ignoreDuplicates)
        return Row();
    if (clash && !mergeDuplicates) {
        *conflict = true;
        return std::nullopt;
    }

    // The merge updates only the caller's own columns plus updated_at. The generated id and
    // created_at are left out, so the stored row keeps its original ones.
    if (clash) {
        QStringList sets;
        QVariantList setBindings;
        for (const auto &[name, value] : values) {
            if (name == table.uniqueColumn)
                continue;
            sets << name + QStringLiteral(" = ?");
            setBindings << value;
        }
        sets << QStringLiteral("updated_at = ?");
        setBindings << stamp << uniqueValue;
        if (!exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(table.name, sets.join(QLatin1String(", ")), table.uniqueColumn),
                  setBindings))
            return std::nullopt;
    } else if (!exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table.name, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                     bindings)) {
        return std::nullopt;
    }
    // The row is read back by its unique value, whether it was inserted or merged.
    const auto rows = selectWhere(table, table.uniqueColumn + QStringLiteral(" = ?"), {uniqueValue}, {}, 1);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first();
}

// Every query is limited to userId's rows.
std::optional<QList<qint64>> AccountDatabase::matchingSeqs(const Table &table, const QString &userId,
                                                            const Where &where, const QString &orderBy, qint64 limit,
                                                            qint64 offset)
{
    QString sql = QStringLiteral("SELECT seq FROM %1 WHERE user_id = ?").arg(table.name);
    QVariantList bindings{userId};
    if (!where.sql.isEmpty()) {
        // The parentheses keep an OR inside the caller's condition from widening past the user_id
        // filter.
        sql += QStringLiteral(" AND (") + where.sql + QLatin1Char(')');
        bindings += where.bindings;
    }
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    // SQLite reads LIMIT -1 as no limit, and a negative offset is raised to 0. For example, limit
    // 10 and offset 20 return the 21st to 30th matching seqs.
    bindings << (limit < 0 ? qint64(-1) : limit) << std::max<qint64>(offset, 0);
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.prepare(sql)) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    for (const QVariant &value : bindings)
        query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    QList<qint64> seqs;
    while (query.next())
        seqs << query.value(0).toLongLong();
    return seqs;
}

// Uses the same user and condition filter as matchingSeqs, without order or paging, so it gives
// the total behind a page of seqs.
std::optional<qint64> AccountDatabase::countMatching(const Table &table, const QString &userId, const Where &where)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ?").arg(table.name);
    QVariantList bindings{userId};
    if (!where.sql.isEmpty()) {
        sql += QStringLiteral(" AND (") + where.sql + QLatin1Char(')');
        bindings += where.bindings;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.prepare(sql)) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    for (const QVariant &value : bindings)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// A seq of another user matches nothing and gives an empty Row. nullopt is kept for a failing
// query.
std::optional<AccountDatabase::Row> AccountDatabase::rowBySeq(const Table &table, const QString &userId, qint64 seq)
{
    const auto rows = selectWhere(table, QStringLiteral("seq = ? AND user_id = ?"), {seq, userId}, {}, 1);
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? Row() : rows->first();
}

// Empty seqs or values are a successful no-op.
bool AccountDatabase::update(const Table &table, const QString &userId, const QList<qint64> &seqs,
                             const Values &values)
{
    if (seqs.isEmpty() || values.isEmpty())
        return true;
    QStringList sets;
    QVariantList bindings;
    for (const auto &[name, value] : values) {
        if (!knownColumn(table, name))
            return false;
        sets << name + QStringLiteral(" = ?");
        bindings << value;
    }
    // updated_at is always set, even when the caller also names it.
    sets << QStringLiteral("updated_at = ?");
    bindings << now();
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE seq = ? AND user_id = ?")
                            .arg(table.name, sets.join(QLatin1String(", ")));
    // One statement runs per seq, and the loop stops at the first failure. Earlier rows stay
    // changed unless the caller's transaction rolls back. A seq owned by another user matches no
    // row and still counts as success.
    for (const qint64 seq : seqs) {
        if (!exec(sql, bindings + QVariantList{seq, userId}))
            return false;
    }
    return true;
}

// Like update, this runs per seq, limits each statement to userId and returns true for an empty
// list.
bool AccountDatabase::remove(const Table &table, const QString &userId, const QList<qint64> &seqs)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE seq = ? AND user_id = ?").arg(table.name);
    for (const qint64 seq : seqs) {
        if (!exec(sql, {seq, userId}))
            return false;
    }
    return true;
}
