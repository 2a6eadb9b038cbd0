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
class AccountDatabase
{
public:
    enum class ColumnType { Text, Json, Bool, Timestamp };

    struct Column
    {
        QString name;
        ColumnType type;
        bool writable;  // may be set by a request body
        bool required;  // NOT NULL without a server default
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
    };

    using Values = QList<std::pair<QString, QVariant>>; // column → value (JSON columns as text)
    using Row = QVariantMap;

    AccountDatabase();
    ~AccountDatabase();
    AccountDatabase(const AccountDatabase &) = delete;
    AccountDatabase &operator=(const AccountDatabase &) = delete;

    bool open(const QString &path, QString *error);
    QString lastError() const { return m_lastError; }

    // The per-install secret that signs access tokens, made on first use.
    QByteArray tokenSecret();

    std::optional<User> createUser(const QString &email, const QString &passwordHash, bool *duplicate);
    std::optional<User> userByEmail(const QString &email);
    std::optional<User> userById(const QString &id);

    QString createSession(const QString &userId);
    bool isSessionActive(const QString &sessionId, const QString &userId);
    void revokeSession(const QString &sessionId);
    bool addRefreshToken(const QByteArray &tokenHash, const QString &sessionId);

    enum class RefreshUse { Ok, Unknown, AlreadyUsed, SessionEnded };
    // Marks the token used (once only) and gives its session and user.
    RefreshUse useRefreshToken(const QByteArray &tokenHash, QString *sessionId, QString *userId);

    // Row access, always limited to the rows of userId.
    std::optional<QList<Row>> select(const Table &table, const QString &userId, const Values &filters,
                                     const QList<std::pair<QString, bool>> &order, int limit);
    // Inserts one row and returns it (the server fills ids and time stamps).
    // On a clash of the table's unique column: updates the given columns when
    // mergeDuplicates, else fails with *conflict set.
    std::optional<Row> insert(const Table &table, const Values &values, bool mergeDuplicates, bool *conflict);
    // How many rows of table belong to userId.
    std::optional<qint64> rowCount(const Table &table, const QString &userId);
    std::optional<QList<Row>> update(const Table &table, const QString &userId, const Values &filters,
                                     const Values &values);

    static QString now();

private:
    std::optional<QList<Row>> selectWhere(const Table &table, const QString &where,
                                          const QVariantList &bindings, const QString &orderBy, int limit);
    bool exec(const QString &sql, const QVariantList &bindings = {});

    QString m_connection;
    QString m_lastError;
};
