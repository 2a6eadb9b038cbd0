/*
 * Turns the query string and the Prefer and Accept headers of a table request into a TableQuery,
 * or into the error reply that refuses it. decode splits and percent-decodes the query string,
 * then hands each parameter to its reader: select, order, limit and offset, on_conflict, columns,
 * or a column filter, which all write into the same TableQuery. Filters are joined with AND into
 * one SQL text whose values travel as bindings. Column values go through storedValue, which the
 * body checks of TableRequest use too. The headers are read only after every parameter has passed,
 * so a query-string error comes first.
 */
#include "TableQuery.h"

#include "ServerJson.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTimeZone>
#include <QUrl>

using ServerJson::restError;

namespace {

using Column = AccountDatabase::Column;
using ColumnType = AccountDatabase::ColumnType;

// Wraps the offending text in double quotes inside the message, so an empty or blank value still
// shows where it failed.
ServerReply parseError(const QString &what, const QString &text, const QString &details = {})
{
    return restError(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text),
                     details);
}

ServerReply unknownColumn(const AccountDatabase::Table &table, const QString &name)
{
    return restError(400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table.name, name));
}

// The plus signs become spaces before percent decoding, so a client's "%2B" still arrives as a
// literal plus.
std::optional<QString> percentDecoded(QByteArray bytes)
{
    bytes.replace('+', ' ');
    const QByteArray raw = QByteArray::fromPercentEncoding(bytes);
    // A stateless decoder reports an error for any invalid UTF-8 sequence; such a value is refused
    // rather than passed on with replacement characters.
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = toUtf16(raw);
    if (toUtf16.hasError())
        return std::nullopt;
    return text;
}

std::optional<bool> booleanText(const QString &text)
{
    // The spellings PostgreSQL reads as a boolean: a prefix of true, false,
    // yes or no, on, off, 1 or 0, in any case, blanks around allowed.
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    // A prefix match lets "t", "tr" and "y" count as true and "f" and "n" as false; "on" and "off"
    // must be spelled out, and "o" alone matches neither list.
    if (QStringLiteral("true").startsWith(t) || QStringLiteral("yes").startsWith(t) || t == QLatin1String("on")
        || t == QLatin1String("1"))
        return true;
    if (QStringLiteral("false").startsWith(t) || QStringLiteral("no").startsWith(t) || t == QLatin1String("of")
        || t == QLatin1String("off") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// A list of in.(...): comma-separated values, double quotes around values
// that hold commas, parentheses or quotes (backslash escapes inside).
std::optional<QStringList> listValues(const QString &text)
{
    // The parentheses are part of the operand, so "in.(a,b)" reaches here as "(a,b)".
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')) || text.size() < 2)
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    // "()" is an empty list, which filter turns into a condition no row meets.
    if (inner.isEmpty())
        return values;
    qsizetype i = 0;
    for (;;) {
        QString value;
        // A quoted value may hold commas and parentheses; a backslash takes the next character
        // literally, so "\"a\\\"b\"" yields a"b.
        if (i < inner.size() && inner.at(i) == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < inner.size()) {
                const QChar c = inner.at(i++);
                if (c == QLatin1Char('\\') && i < inner.size()) {
                    value += inner.at(i++);
                } else if (c == QLatin1Char('"')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            // After the closing quote only a comma or the end of the list may follow: "(\"a\"b)"
            // is refused.
            if (!closed || (i < inner.size() && inner.at(i) != QLatin1Char(',')))
                return std::nullopt;
        } else {
            // An unquoted value runs to the next comma and may be empty: "(,x)" gives the two
            // values "" and "x".
            while (i < inner.size() && inner.at(i) != QLatin1Char(',')) {
                const QChar c = inner.at(i++);
                // These characters are allowed only inside quotes.
                if (c == QLatin1Char('"') || c == QLatin1Char('(') || c == QLatin1Char(')'))
                    return std::nullopt;
                value += c;
            }
        }
        // Trace of "(a,\"b,c\")": the inner text "a,\"b,c\"" gives "a", skips the comma, then
        // reads the quoted "b,c" to the end, returning the two values a and b,c.
        values << value;
        if (i >= inner.size())
            return values;
        ++i; // the comma
        if (i >= inner.size())
            return std::nullopt; // a trailing comma
    }
}

// Adds one column=operator.value parameter to the WHERE text, or returns the reply that refuses
// it.
std::optional<ServerReply> filter(const AccountDatabase::Table &table, const QString &name, const QString &text,
                                  TableQuery *query)
{
    // The name is written into the SQL text as it stands, so it is used only after the table has
    // been found to have such a column; values never enter the text and are bound instead.
    const Column *column = table.column(name);
    if (!column)
        return unknownColumn(table, name);
    QString rest = text;
    bool negated = false;
    // "not.eq.x" becomes NOT (name = ?); the prefix wraps whatever condition the operator builds.
    if (rest.startsWith(QLatin1String("not."))) {
        negated = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QString op = dot < 0 ? rest : rest.left(dot);
    const QString operand = dot < 0 ? QString() : rest.mid(dot + 1);
    if (dot < 0)
        return parseError(QStringLiteral("filter"), text);
    QString sql;
    QVariantList bindings;
    // The is operator takes no bound value: null and unknown both become IS NULL, and true and
    // false compare with the 1 and 0 that booleans are stored as.
    if (op == QLatin1String("is")) {
        const QString v = operand.toLower();
        if (v == QLatin1String("null") || v == QLatin1String("unknown")) {
            if (v == QLatin1String("unknown") && column->type != ColumnType::Bool) {
                return restError(400, QStringLiteral("42804"),
                                 QStringLiteral("argument of IS UNKNOWN must be type boolean"));
            }
            sql = name + QStringLiteral(" IS NULL");
        } else if (v == QLatin1String("not_null")) {
            sql = name + QStringLiteral(" IS NOT NULL");
        } else if (v == QLatin1String("true") || v == QLatin1String("false")) {
            if (column->type != ColumnType::Bool) {
                return restError(400, QStringLiteral("42804"),
                                 QStringLiteral("argument of IS %1 must be type boolean").arg(v.toUpper()));
            }
            sql = name + (v == QLatin1String("true") ? QStringLiteral(" IS 1") : QStringLiteral(" IS 0"));
        } else {
            return parseError(QStringLiteral("filter"), text,
                              QStringLiteral("is takes null, not_null, true, false or unknown"));
        }
    } else if (op == QLatin1String("eq") || op == QLatin1String("neq") || op == QLatin1String("in")) {
        // Json columns hold compact JSON text, and storedValue refuses every value for them, so
        // only is can test them.
        if (column->type == ColumnType::Json) {
            return parseError(QStringLiteral("filter"), text,
                              QStringLiteral("this server compares json columns only with is"));
        }
        QStringList values{operand};
        if (op == QLatin1String("in")) {
            const auto list = listValues(operand);
            if (!list)
                return parseError(QStringLiteral("filter"), text, QStringLiteral("in takes a list: in.(a,b)"));
            values = *list;
        }
        QStringList marks;
        for (const QString &value : values) {
            QVariant stored;
            // Each value is converted to the stored form first, so a filter value of "TRUE" on a
            // boolean column matches the stored 1, and a uuid in braces or upper case matches its
            // canonical lower-case form.
            if (auto refused = TableQuery::storedValue(table, *column, value, &stored))
                return refused;
            bindings << stored;
            marks << QStringLiteral("?");
        }
        // An empty list becomes the constant 0, which is false, so "in.()" matches nothing and
        // "not.in.()" matches every row.
        if (op == QLatin1String("in"))
            sql = marks.isEmpty() ? QStringLiteral("0") : name + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        else
            sql = name + (op == QLatin1String("eq") ? QStringLiteral(" = ?") : QStringLiteral(" <> ?"));
    } else {
        return parseError(QStringLiteral("filter"), text,
                          QStringLiteral("this server speaks the operators eq, neq, in and is"));
    }
    if (negated)
        sql = QStringLiteral("NOT (") + sql + QLatin1Char(')');
    // Every filter adds to the same WHERE with AND, so "a=eq.1&b=is.null" yields "a = ? AND b IS
    // NULL" with one binding.
    AccountDatabase::Where &where = query->where;
    where.sql += (where.sql.isEmpty() ? QString() : QStringLiteral(" AND ")) + sql;
    where.bindings += bindings;
    // update and remove refuse to run without at least one filter.
    query->filtered = true;
    return std::nullopt;
}

// Builds the ORDER BY text from "col[.asc|.desc][.nullsfirst|.nullslast]" terms separated by
// commas; a later order parameter replaces an earlier one.
std::optional<ServerReply> order(const AccountDatabase::Table &table, const QString &text, TableQuery *query)
{
    QStringList terms;
    bool firstAscending = true;
    for (const QString &term : text.split(QLatin1Char(','))) {
        const QStringList parts = term.split(QLatin1Char('.'));
        // An empty order value splits into one empty term and is refused here.
        if (parts.isEmpty() || parts.size() > 3 || parts[0].isEmpty())
            return parseError(QStringLiteral("order"), text);
        if (!table.column(parts[0]))
            return unknownColumn(table, parts[0]);
        bool ascending = true;
        std::optional<bool> nullsFirst;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString &p = parts[i];
            // The direction is accepted only right after the column name and the nulls choice only
            // once, so "a.nullsfirst" passes but "a.nullsfirst.desc" and "a.desc.asc" are refused.
            if (i == 1 && p == QLatin1String("asc"))
                ascending = true;
            else if (i == 1 && p == QLatin1String("desc"))
                ascending = false;
            else if (!nullsFirst && p == QLatin1String("nullsfirst"))
                nullsFirst = true;
            else if (!nullsFirst && p == QLatin1String("nullslast"))
                nullsFirst = false;
            else
                return parseError(QStringLiteral("order"), text);
        }
        // Only the first term's direction decides the direction of the seq tiebreak added below.
        if (terms.isEmpty())
            firstAscending = ascending;
        // Nulls sort as in PostgreSQL: last going up, first going down.
        const bool first = nullsFirst.value_or(!ascending);
        // "name.desc" becomes "name DESC NULLS FIRST"; "name.asc.nullsfirst" becomes "name ASC
        // NULLS FIRST".
        terms << parts[0] + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"))
                + (first ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }
    // Rows written within the same millisecond keep the order they were written in.
    terms << (firstAscending ? QStringLiteral("seq ASC") : QStringLiteral("seq DESC"));
    // The result is trusted as SQL because every column in it was checked against the table.
    query->orderBy = terms.join(QLatin1String(", "));
    return std::nullopt;
}

// Replaces the returned columns with those listed, in the listed order, each column once.
std::optional<ServerReply> select(const AccountDatabase::Table &table, const QString &text, TableQuery *query)
{
    QStringList columns;
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QString name = item.trimmed();
        // "*" adds the columns not yet listed in table order, so "select=b,*" returns b first and
        // then the rest.
        if (name == QLatin1String("*")) {
            for (const Column &c : table.columns) {
                if (!columns.contains(c.name))
                    columns << c.name;
            }
            continue;
        }
        // A bare identifier only: aliases such as "x:a", casts such as "a::text" and embedded
        // resources such as "r(*)" fail this match.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plain.match(name).hasMatch())
            return parseError(QStringLiteral("select parameter"), text,
                              QStringLiteral("this server returns plain columns, without aliases, casts or embedding"));
        if (!table.column(name))
            return unknownColumn(table, name);
        if (!columns.contains(name))
            columns << name;
    }
    query->columns = columns;
    return std::nullopt;
}

// Digits only, with no sign, and at most 15 of them so the value always fits in a qint64; an empty
// or negative limit or offset is refused.
std::optional<qint64> count(const QString &text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

// Reads the comma-separated Prefer header into the query's flags; for return, the last value given
// wins.
std::optional<ServerReply> preferences(const QByteArray &prefer, TableQuery *query)
{
    bool strict = false;
    QStringList unknown;
    for (const QByteArray &item : prefer.split(',')) {
        const QByteArray p = item.trimmed();
        if (p.isEmpty())
            continue;
        if (p == "return=representation")
            query->returning = TableQuery::Return::Representation;
        else if (p == "return=minimal" || p == "return=headers-only")
            query->returning = TableQuery::Return::Minimal;
        else if (p == "resolution=merge-duplicates")
            query->mergeDuplicates = true;
        else if (p == "resolution=ignore-duplicates")
            query->ignoreDuplicates = true;
        else if (p == "count=exact" || p == "count=planned" || p == "count=estimated")
            query->countExact = true;
        else if (p == "missing=default")
            query->missingDefault = true;
        else if (p == "missing=null" || p == "handling=lenient" || p == "tx=commit")
            continue;
        else if (p == "handling=strict")
            strict = true;
        else
            unknown << QString::fromLatin1(p);
    }
    // Unknown preferences are ignored unless handling=strict appears somewhere in the header, in
    // which case all of them are listed in the error.
    if (strict && !unknown.isEmpty()) {
        return restError(400, QStringLiteral("PGRST122"), QStringLiteral("Invalid preferences given with handling=strict"),
                         QStringLiteral("Invalid preferences: ") + unknown.join(QStringLiteral(", ")));
    }
    return std::nullopt;
}

// Picks the reply form from the Accept header: the first media range this server offers, in the
// order listed, with q values not weighed.
std::optional<ServerReply> acceptable(const QByteArray &accept, TableQuery *query)
{
    // No Accept header, or a blank one, means a JSON array.
    if (accept.trimmed().isEmpty())
        return std::nullopt;
    for (const QByteArray &range : accept.split(',')) {
        QList<QByteArray> parts = range.split(';');
        const QByteArray type = parts.takeFirst().trimmed().toLower();
        bool plainParameters = true;
        for (const QByteArray &parameter : parts) {
            const QByteArray p = parameter.trimmed().toLower();
            if (!p.startsWith("q=") && !p.startsWith("charset="))
                plainParameters = false; // nulls=stripped and the like
        }
        // A range with any parameter other than q or charset is skipped, so
        // "application/vnd.pgrst.object+json;nulls=stripped, application/json" ends with an array
        // reply.
        if (!plainParameters)
            continue;
        if (type == "application/json" || type == "*/*" || type == "application/*"
            || type == "application/vnd.pgrst.array+json" || type == "application/vnd.pgrst.array") {
            return std::nullopt;
        }
        if (type == "application/vnd.pgrst.object+json" || type == "application/vnd.pgrst.object") {
            // The object form asks for exactly one row, sent as one object instead of an array;
            // readers and writers refuse other row counts with 406.
            query->singleObject = true;
            return std::nullopt;
        }
    }
    // Reached when no range is offered, including an all-skipped header.
    return restError(406, QStringLiteral("PGRST107"),
                      QStringLiteral("None of these media types are available: ") + QString::fromLatin1(accept));
}

} // namespace

// A member without "=" becomes a key with an empty value, and empty members from "&&" or a
// trailing "&" are skipped.
std::optional<QList<std::pair<QString, QString>>> TableQuery::queryItems(const QByteArray &rawQuery)
{
    QList<std::pair<QString, QString>> items;
    if (rawQuery.isEmpty())
        return items;
    for (const QByteArray &pair : rawQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        // Key and value are decoded separately, so an "=" encoded as "%3D" inside a value does not
        // split it.
        const auto key = percentDecoded(equals < 0 ? pair : pair.left(equals));
        const auto value = percentDecoded(equals < 0 ? QByteArray() : pair.mid(equals + 1));
        if (!key || !value)
            return std::nullopt;
        items.append({*key, *value});
    }
    return items;
}

// Returns a null string, not an empty one, on refusal; storedValue tests isNull.
QString TableQuery::canonicalUuid(const QString &text)
{
    // As PostgreSQL reads a uuid: 32 hex digits, a hyphen allowed after any
    // group of four, braces around the whole allowed.
    QString body = text;
    // Only a matched pair of braces is stripped; one brace alone stays and then fails the hex
    // test.
    if (body.startsWith(QLatin1Char('{')) && body.endsWith(QLatin1Char('}')) && body.size() >= 2)
        body = body.mid(1, body.size() - 2);
    QString digits;
    bool lastHyphen = false;
    for (const QChar c : body) {
        if (c == QLatin1Char('-')) {
            // A hyphen may follow only a complete group of four digits, never first, never twice
            // in a row and never after the 32nd digit.
            if (lastHyphen || digits.isEmpty() || digits.size() % 4 != 0 || digits.size() == 32)
                return {};
            lastHyphen = true;
            continue;
        }
        lastHyphen = false;
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        // A 33rd digit is refused at once.
        if (!hex || digits.size() == 32)
            return {};
        digits += c.toLower();
    }
    // A trailing hyphen is refused, so "...abcd-" fails even with 32 digits.
    if (digits.size() != 32 || lastHyphen)
        return {};
    // Any accepted grouping comes out as 8-4-4-4-12: "0123456789ABCDEF0123456789ABCDEF" becomes
    // "01234567-89ab-cdef-0123-456789abcdef".
    return digits.left(8) + QLatin1Char('-') + digits.mid(8, 4) + QLatin1Char('-') + digits.mid(12, 4)
        + QLatin1Char('-') + digits.mid(16, 4) + QLatin1Char('-') + digits.mid(20);
}

QString TableQuery::canonicalTimestamp(const QString &text)
{
    // A date, an optional time of hours and minutes with optional seconds and fraction, and an
    // optional Z or a signed hour offset with optional minutes, with or without a colon.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Missing time parts capture as empty strings, which toInt reads as 0, so a bare date means
    // midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    // The fraction is padded or cut to six digits: ".5" becomes "500000" and ".1234567" becomes
    // "123456", truncated rather than rounded.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    int offsetSecs = 0;
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone.toUpper() != QLatin1String("Z")) {
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
        // Offsets beyond 15 hours or 59 minutes are refused; "+0530" and "+05:30" both give 5
        // hours 30 minutes.
        if (hours > 15 || minutes > 59)
            return {};
        // A time of 10:30 with offset +02 gives 08:30 after the conversion to UTC below.
        offsetSecs = (zone.startsWith(QLatin1Char('-')) ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    const QDateTime utc = QDateTime(date, time, QTimeZone(offsetSecs)).toUTC();
    if (!utc.isValid())
        return {};
    // Every stored stamp has this one fixed-width form, so equal instants written with different
    // offsets compare equal as text.
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) + fraction + QStringLiteral("+00:00");
}

std::optional<ServerReply> TableQuery::storedValue(const AccountDatabase::Table &table, const Column &column,
                                                   const QString &text, QVariant *value)
{
    Q_UNUSED(table);
    auto invalid = [&](const QString &type) {
        return restError(400, QStringLiteral("22P02"),
                         QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(type, text));
    };
    // Each type returns early on success; only Json falls through to the refusal after the switch.
    switch (column.type) {
    case ColumnType::Text:
        // Text is refused with 22P05 when ServerJson::isWellFormed rejects it.
        if (!ServerJson::isWellFormed(text))
            return restError(400, QStringLiteral("22P05"), QStringLiteral("unsupported Unicode escape sequence"));
        *value = text;
        return std::nullopt;
    case ColumnType::Uuid: {
        const QString uuid = canonicalUuid(text);
        if (uuid.isNull())
            return invalid(QStringLiteral("uuid"));
        *value = uuid;
        return std::nullopt;
    }
    case ColumnType::Bool: {
        const auto b = booleanText(text);
        if (!b)
            return invalid(QStringLiteral("boolean"));
        *value = *b ? 1 : 0;
        return std::nullopt;
    }
    case ColumnType::Timestamp: {
        const QString stamp = canonicalTimestamp(text);
        if (stamp.isNull())
            return invalid(QStringLiteral("timestamp with time zone"));
        *value = stamp;
        return std::nullopt;
    }
    case ColumnType::Json:
        break;
    }
    return invalid(QStringLiteral("json"));
}

// Fills query from the request; a nullopt return means it was accepted, and query is then
// complete.
std::optional<ServerReply> TableQuery::decode(const AccountDatabase::Table &table, const QByteArray &method,
                                              const QByteArray &rawQuery, const QByteArray &prefer,
                                              const QByteArray &accept, TableQuery *query)
{
    // Every column is returned unless a select parameter replaces this list.
    for (const Column &c : table.columns)
        query->columns << c.name;
    const auto items = queryItems(rawQuery);
    // At most 200 bytes of the raw query are quoted back in the error.
    if (!items)
        return parseError(QStringLiteral("query string"), QString::fromLatin1(rawQuery.left(200)),
                          QStringLiteral("not UTF-8 text"));
    const bool read = method == "GET";
    // Parameters are read in the order given: a repeated select, order, limit or columns replaces
    // the earlier one, while each filter adds to the WHERE.
    for (const auto &[key, value] : *items) {
        std::optional<ServerReply> refused;
        if (key == QLatin1String("select")) {
            refused = select(table, value, query);
        } else if (key == QLatin1String("order")) {
            refused = order(table, value, query);
        } else if (key == QLatin1String("limit") || key == QLatin1String("offset")) {
            const auto number = count(value);
            if (!number)
                return parseError(key + QStringLiteral(" parameter"), value);
            // The number is checked before the method, so a malformed limit on a write reports the
            // malformed value.
            if (!read) {
                return parseError(key + QStringLiteral(" parameter"), value,
                                  QStringLiteral("this server limits only reads"));
            }
            (key == QLatin1String("limit") ? query->limit : query->offset) = *number;
        } else if (key == QLatin1String("on_conflict")) {
            // Taken as given here; insert compares it with the table's unique column.
            query->onConflict = value;
        } else if (key == QLatin1String("columns")) {
            QStringList names;
            for (QString name : value.split(QLatin1Char(','))) {
                name = name.trimmed();
                // A name in double quotes is unquoted; the result must still be a column of the
                // table.
                if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
                    name = name.mid(1, name.size() - 2);
                if (!table.column(name))
                    return unknownColumn(table, name);
                names << name;
            }
            query->bodyColumns = names;
        } else if (key == QLatin1String("or") || key == QLatin1String("and") || key == QLatin1String("not.or")
                   || key == QLatin1String("not.and")) {
            // The logic-tree forms are refused outright.
            refused = parseError(QStringLiteral("logic tree"), value,
                                 QStringLiteral("this server combines filters only with and, one per parameter"));
        } else {
            // Any other key is read as a column name with an operator and value.
            refused = filter(table, key, value, query);
        }
        if (refused)
            return refused;
    }
    // The headers are read only after the whole query string was accepted.
    if (auto refused = preferences(prefer, query))
        return refused;
    return acceptable(accept, query);
}
