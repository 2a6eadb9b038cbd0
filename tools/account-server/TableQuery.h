#pragma once

#include "AccountDatabase.h"
#include "ServerReply.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// What a request to a table asks for, read from its query string and its
// Prefer and Accept headers: the columns to return, the filters (eq, neq,
// in, is, each optionally negated with not.), order, limit, offset,
// on_conflict and columns, and the preferences the server honours. A form it
// does not speak is refused with an error reply, never read as something
// else. Nothing here touches the database.
struct TableQuery
{
    enum class Return { Minimal, Representation };

    QStringList columns; // in the order they are returned
    AccountDatabase::Where where;
    bool filtered = false; // at least one filter
    QString orderBy;       // SQL over described columns, or empty
    qint64 limit = -1;     // -1: no limit
    qint64 offset = 0;
    QString onConflict;
    std::optional<QStringList> bodyColumns; // "columns": the body keys taken
    Return returning = Return::Minimal;
    bool mergeDuplicates = false;
    bool ignoreDuplicates = false;
    bool missingDefault = false;
    bool countExact = false;
    bool singleObject = false; // one JSON object instead of an array

    // Reads a request to table. An error reply when it is refused.
    static std::optional<ServerReply> decode(const AccountDatabase::Table &table, const QByteArray &method,
                                             const QByteArray &rawQuery, const QByteArray &prefer,
                                             const QByteArray &accept, TableQuery *query);

    // The members of a query string, decoded ("+" is a space), in their
    // order; nothing when a member is not UTF-8 text.
    static std::optional<QList<std::pair<QString, QString>>> queryItems(const QByteArray &rawQuery);

    // A value given for a column (in a filter or a body), as the database
    // stores it: canonical uuids and time stamps, booleans as 0 and 1. An
    // error reply (22P02) when it is not a value of the column's type.
    static std::optional<ServerReply> storedValue(const AccountDatabase::Table &table,
                                                  const AccountDatabase::Column &column, const QString &text,
                                                  QVariant *value);
    // A time stamp in the stored form (UTC, microseconds), or a null string.
    static QString canonicalTimestamp(const QString &text);
    // A uuid in its canonical lower-case form, or a null string.
    static QString canonicalUuid(const QString &text);
};
