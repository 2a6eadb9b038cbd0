#include "TableRequest.h"

#include "ServerJson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using ServerJson::jsonObject;
using ServerJson::restError;
using Reply = AccountServer::Reply;

TableRequest::TableRequest(AccountDatabase &database, const AccountDatabase::Table &table, const QString &userId,
                           Limits limits)
    : m_database(database)
    , m_table(table)
    , m_userId(userId)
    , m_limits(limits)
{
}

QList<std::pair<QString, QString>> TableRequest::queryItems(const QByteArray &rawQuery)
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

QJsonObject TableRequest::rowToJson(const AccountDatabase::Row &row, const QStringList &columns) const
{
    QJsonObject object;
    for (const QString &name : columns) {
        const AccountDatabase::Column *column = m_table.column(name);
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

Reply TableRequest::run(const QByteArray &method, const QByteArray &rawQuery, const QByteArray &prefer,
                        const QByteArray &body)
{
    const bool anonymous = m_userId.isEmpty();

    // Query: select, order, limit, on_conflict, and column=eq.value filters.
    QStringList columns;
    for (const auto &c : m_table.columns)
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
                    if (!m_table.column(name.trimmed())) {
                        return restError(400, QStringLiteral("42703"),
                                         QStringLiteral("column %1.%2 does not exist").arg(m_table.name, name));
                    }
                    columns << name.trimmed();
                }
            }
        } else if (key == QLatin1String("order")) {
            for (const QString &term : value.split(QLatin1Char(','))) {
                const QStringList parts = term.split(QLatin1Char('.'));
                const bool known = !parts.isEmpty() && m_table.column(parts[0]);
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
            if (!m_table.column(key))
                return restError(400, QStringLiteral("42703"),
                                 QStringLiteral("column %1.%2 does not exist").arg(m_table.name, key));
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
            array.append(rowToJson(row, columns));
        return {status, QJsonDocument(array).toJson(QJsonDocument::Compact)};
    };
    const QString rlsMessage =
        QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(m_table.name);

    // Values of a request body, checked against the table's writable columns.
    auto valuesOf = [&](const QJsonObject &object, AccountDatabase::Values *values) -> std::optional<Reply> {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const AccountDatabase::Column *column = m_table.column(it.key());
            if (!column || !column->writable) {
                return restError(400, QStringLiteral("PGRST204"),
                                 QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                     .arg(it.key(), m_table.name));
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
                if (text.size() - 2 > m_limits.maxSettingsBytes) {
                    return restError(400, QStringLiteral("22001"),
                                     QStringLiteral("value too long for column \"%1\" (at most %2 bytes)")
                                         .arg(column->name)
                                         .arg(m_limits.maxSettingsBytes));
                }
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
            if (column->name == QLatin1String("user_id") && stored.toString() != m_userId)
                return restError(403, QStringLiteral("42501"), rlsMessage);
            values->append({column->name, stored});
        }
        return std::nullopt;
    };

    if (method == "GET") {
        if (anonymous)
            return rowsReply(200, {});
        const auto rows = m_database.select(m_table, m_userId, filters, order, limit);
        if (!rows)
            return restError(500, QStringLiteral("XX000"), QStringLiteral("The table could not be read"));
        return rowsReply(200, *rows);
    }

    if (method == "POST") {
        if (anonymous)
            return restError(401, QStringLiteral("42501"), rlsMessage);
        if (!onConflict.isEmpty() && onConflict != m_table.uniqueColumn) {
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
                values.prepend({QStringLiteral("user_id"), m_userId});
            for (const auto &column : m_table.columns) {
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
        if (&m_table == &AccountDatabase::presetsTable()) {
            // Rows an upsert merges into already count.
            qsizetype added = 0;
            for (const auto &values : inserts) {
                QString id;
                for (const auto &[name, value] : values) {
                    if (name == QLatin1String("id"))
                        id = value.toString();
                }
                const auto existing = id.isEmpty() || !mergeDuplicates
                    ? std::optional<QList<AccountDatabase::Row>>(QList<AccountDatabase::Row>())
                    : m_database.select(m_table, m_userId, {{QStringLiteral("id"), id}}, {}, 1);
                if (!existing || existing->isEmpty())
                    ++added;
            }
            const auto count = m_database.rowCount(m_table, m_userId);
            if (!count)
                return restError(500, QStringLiteral("XX000"), QStringLiteral("The table could not be read"));
            if (*count + added > m_limits.maxPresetsPerUser) {
                return restError(400, QStringLiteral("P0001"),
                                 QStringLiteral("a user may keep at most %1 presets").arg(m_limits.maxPresetsPerUser));
            }
        }
        QList<AccountDatabase::Row> rows;
        for (const auto &values : inserts) {
            bool conflict = false;
            const auto row = m_database.insert(m_table, values, mergeDuplicates && !onConflict.isEmpty(), &conflict);
            if (conflict) {
                return restError(409, QStringLiteral("23505"),
                                 QStringLiteral("duplicate key value violates unique constraint \"%1_%2_key\"")
                                     .arg(m_table.name, m_table.uniqueColumn));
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
        if (anonymous)
            return rowsReply(200, {});
        AccountDatabase::Values values;
        if (auto refused = valuesOf(*object, &values))
            return *refused;
        const auto rows = m_database.update(m_table, m_userId, filters, values);
        if (!rows)
            return restError(500, QStringLiteral("XX000"), QStringLiteral("The rows could not be written"));
        return rowsReply(200, *rows);
    }

    return restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
}
