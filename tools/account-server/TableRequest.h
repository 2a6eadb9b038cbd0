#pragma once

#include "AccountDatabase.h"
#include "AccountServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

// One request to a table under /rest/v1/, for a caller the server has already
// authenticated. Reads the query (select, order, limit, on_conflict and
// column=eq.value filters) and the Prefer header, checks body values against
// the table's writable columns, and reads or writes only the caller's rows.
// Lives for the one request, on the thread that owns the database.
class TableRequest
{
public:
    struct Limits
    {
        // A stored "settings" value, as compact JSON text.
        qsizetype maxSettingsBytes = 0;
        int maxPresetsPerUser = 0;
    };

    // userId is empty for the anonymous role, which reads no rows and may
    // write none. The database and the table must outlive the request.
    TableRequest(AccountDatabase &database, const AccountDatabase::Table &table, const QString &userId,
                 Limits limits);

    AccountServer::Reply run(const QByteArray &method, const QByteArray &rawQuery, const QByteArray &prefer,
                             const QByteArray &body);

    // The members of a query string, decoded, in their order.
    static QList<std::pair<QString, QString>> queryItems(const QByteArray &rawQuery);

private:
    QJsonObject rowToJson(const AccountDatabase::Row &row, const QStringList &columns) const;

    AccountDatabase &m_database;
    const AccountDatabase::Table &m_table;
    QString m_userId;
    Limits m_limits;
};
