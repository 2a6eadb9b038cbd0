#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// The account server's SQLite store: users, login sessions, refresh tokens and
// the two tables the client reads and writes. Every statement binds its
// values; column names come only from the fixed table descriptions below.
// One object is one connection, used on the thread that opened it; the
// server's workers each open their own to the same file.
class AccountDatabase
{
public:
    enum class ColumnType { Text, Uuid, Json, Bool, Timestamp };

    struct Column
    {
        QString name;
        ColumnType type;
        bool writable;  // may be set by a request body
        bool required;  // NOT NULL without a server default
        int maxCharacters = 0; // text columns: the longest value, 0 for no limit
    };

    struct Table
    {
        QString name;
        QList<Column> columns;
        QString uniqueColumn; // the column an upsert may resolve on
        const Column *column(const QString &name) const;
    };

    static const Table &presetsTable();
    static const Table &preferencesTable();
    static const Table *table(const QString &name);

    struct User
    {
        QString id;
        QString email;
        QString passwordHash;
        QString createdAt;
        QByteArray userMetadata = "{}"; // a JSON object, as compact text
    };

    // A condition on a table's columns: SQL text naming only described
    // columns, with a ? for every value in bindings.
    struct Where
    {
        QString sql;
        QVariantList bindings;
    };

    using Values = QList<std::pair<QString, QVariant>>; // column → value (JSON columns as text)
    using Row = QVariantMap;

    AccountDatabase();
    ~AccountDatabase();
    AccountDatabase(const AccountDatabase &) = delete;
    AccountDatabase &operator=(const AccountDatabase &) = delete;

    // Opens the database at path, creating and updating its tables. Refuses
    // files that are not the running user's and a folder other users could
    // make files in or move (DatabaseFiles); when other users could open the
    // files until now, the token signing secret is replaced and every
    // session ends. path() is then the database's path with no links.
    bool open(const QString &path, QString *error);
    // Opens another connection to a database open() has set up.
    bool openConnection(const QString &path, QString *error);
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }

    // BEGIN IMMEDIATE: the write lock is taken at once, so the checks made
    // inside the transaction still hold when it commits.
    bool begin();
    bool commit();
    void rollback();

    // The per-install secret that signs access tokens, made on first use.
    QByteArray tokenSecret();

    std::optional<User> createUser(const QString &email, const QString &passwordHash, bool *duplicate,
                                   const QByteArray &userMetadata = "{}");
    std::optional<User> userByEmail(const QString &email);
    std::optional<User> userById(const QString &id);

    QString createSession(const QString &userId);
    bool isSessionActive(const QString &sessionId, const QString &userId);
    void revokeSession(const QString &sessionId);
    // Ends every session of userId, but keepSessionId when it is given.
    void revokeUserSessions(const QString &userId, const QString &keepSessionId = {});
    bool addRefreshToken(const QByteArray &tokenHash, const QString &sessionId);

    enum class RefreshUse { Ok, Reused, Unknown, AlreadyUsed, SessionEnded };
    // Marks the token used at now (seconds since 1970; once only) and gives
    // its session and user. A token used before gives Reused when its first
    // use lies at most reuseInterval seconds back, else AlreadyUsed; usedAt
    // is the time of the first use (now for Ok).
    RefreshUse useRefreshToken(const QByteArray &tokenHash, qint64 now, qint64 reuseInterval, QString *sessionId,
                               QString *userId, qint64 *usedAt);

    // Row access, always limited to the rows of userId. Rows are named by
    // their seq, the table's internal key.
    // The seqs of the rows matching where, in orderBy order (SQL naming
    // described columns only), from offset, at most limit of them (all when
    // negative).
    std::optional<QList<qint64>> matchingSeqs(const Table &table, const QString &userId, const Where &where,
                                              const QString &orderBy, qint64 limit, qint64 offset);
    std::optional<qint64> countMatching(const Table &table, const QString &userId, const Where &where);
    // One row, or an empty one when it is gone.
    std::optional<Row> rowBySeq(const Table &table, const QString &userId, qint64 seq);
    // Inserts one row and returns it (the server fills ids and time stamps).
    // On a clash of the table's unique column: updates the given columns when
    // mergeDuplicates, gives an empty row when ignoreDuplicates, else fails
    // with *conflict set.
    std::optional<Row> insert(const Table &table, const Values &values, bool mergeDuplicates, bool ignoreDuplicates,
                              bool *conflict);
    // How many rows of table belong to userId.
    std::optional<qint64> rowCount(const Table &table, const QString &userId);
    bool update(const Table &table, const QString &userId, const QList<qint64> &seqs, const Values &values);
    bool remove(const Table &table, const QString &userId, const QList<qint64> &seqs);

    static QString now();

private:
    std::optional<QList<Row>> selectWhere(const Table &table, const QString &where,
                                          const QVariantList &bindings, const QString &orderBy, int limit);
    bool exec(const QString &sql, const QVariantList &bindings = {});
    bool openDatabase(const QString &path, bool *exposed, QString *error);
    bool endExposedSecret();

    QString m_connection;
    QString m_path;
    QString m_lastError;
};
