#pragma once

#include "AccountDatabase.h"
#include "ServerReply.h"
#include "TableQuery.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <variant>

// One request to a table under /rest/v1/, for a caller the server has already
// authenticated: GET, POST, PATCH and DELETE, each reaching only the caller's
// rows (the anonymous role reaches none). Reads the query and headers with
// TableQuery, checks body values against the table's writable columns and
// their limits, and writes inside one transaction. Lists come back as a
// stream of rows, so a large one is never held whole. Lives for the one
// request, on the thread that owns the database connection.
class TableRequest
{
public:
    struct Limits
    {
        // A stored "settings" value, as compact JSON text.
        qsizetype maxSettingsBytes = 0;
        int maxPresetsPerUser = 0;
    };

    struct Headers
    {
        QByteArray prefer;
        QByteArray accept;
    };

    // userId is empty for the anonymous role. The database and the table must
    // outlive the request.
    TableRequest(AccountDatabase &database, const AccountDatabase::Table &table, const QString &userId,
                 Limits limits);

    ServerReply run(const QByteArray &method, const QByteArray &rawQuery, const Headers &headers,
                    const QByteArray &body);

    // A row as the JSON object of a reply, with columns in their given order.
    static QByteArray rowJson(const AccountDatabase::Table &table, const AccountDatabase::Row &row,
                              const QStringList &columns);

private:
    ServerReply read(const TableQuery &query);
    ServerReply insert(const TableQuery &query, const QByteArray &body);
    ServerReply update(const TableQuery &query, const QByteArray &body);
    ServerReply remove(const TableQuery &query);
    // Body values checked against the table's writable columns.
    std::optional<ServerReply> valuesOf(const QJsonObject &object, const TableQuery &query,
                                        AccountDatabase::Values *values) const;
    ServerReply rowsReply(int status, const TableQuery &query, const QList<qint64> &seqs,
                          std::optional<qint64> total) const;
    // Begins a write and finds the user's rows the query names: their
    // sequence numbers, or (the write rolled back) the reply that says why
    // not, also when an object was asked for and there is not exactly one.
    std::variant<QList<qint64>, ServerReply> beginWriteOfMatchingRows(const TableQuery &query);

    AccountDatabase &m_database;
    const AccountDatabase::Table &m_table;
    QString m_userId;
    Limits m_limits;
};
