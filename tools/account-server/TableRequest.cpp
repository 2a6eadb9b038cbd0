/*
 * Carries out one request on one table for one user, from run through the decoded TableQuery to
 * read, insert, update or remove. Replies with rows carry them as a RowStream of row seqs, each
 * row read from the database only when its piece is asked for, so a large read never sits in
 * memory whole. Writes run inside a transaction that every path either commits or rolls back;
 * beginWriteOfMatchingRows opens it and leaves it open for its caller. An empty user id is the
 * anonymous role, which sees no rows and may not insert. A delete that must return its rows writes
 * them to a temporary file before removing them, since a stream read afterwards would no longer
 * find them.
 */
#include "TableRequest.h"

#include "ServerJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>

using ServerJson::restError;
using Reply = ServerReply;

namespace {

using Column = AccountDatabase::Column;
using ColumnType = AccountDatabase::ColumnType;

// Roughly what one piece of a streamed body holds.
constexpr qsizetype streamPieceBytes = 256 * 1024;

void appendJsonString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// The rows named by seqs, read a few at a time: "[row,row,...]", or the one
// row alone for a single-object reply. A row gone in between is left out.
class RowStream : public ReplyStream
{
public:
    // Holds the table by reference, so the table must outlive the stream; the seqs fix which rows
    // are sent and in what order.
    RowStream(const AccountDatabase::Table &table, QString userId, QStringList columns, QList<qint64> seqs,
              bool single)
        : m_table(table), m_userId(std::move(userId)), m_columns(std::move(columns)), m_seqs(std::move(seqs)),
          m_single(single)
    {
    }

    // Returns the next piece, then an empty array once the closing piece has gone; the caller
    // stops at the first empty piece.
    QByteArray next(AccountDatabase &database) override
    {
        if (m_done)
            return {};
        QByteArray piece;
        // The opening bracket goes into the first piece only; a single-object reply has no
        // brackets.
        if (m_at == 0 && !m_single)
            piece += '[';
        // The size is checked before each row, so a piece may pass the limit by up to one row; a
        // piece that ends below the limit is always the last.
        while (m_at < m_seqs.size() && piece.size() < streamPieceBytes) {
            const auto row = database.rowBySeq(m_table, m_userId, m_seqs[m_at++]);
            // A row removed or out of the user's reach since the seqs were taken comes back empty
            // or absent and is skipped, without a comma, since m_written counts only rows sent.
            if (!row || row->isEmpty())
                continue;
            if (m_written++ > 0)
                piece += ',';
            piece += TableRequest::rowJson(m_table, *row, m_columns);
        }
        // With no seqs the first call returns "[]", or "null" for a single object.
        if (m_at >= m_seqs.size()) {
            if (!m_single)
                piece += ']';
            else if (m_written == 0)
                piece += "null";
            m_done = true;
        }
        return piece;
    }

private:
    const AccountDatabase::Table &m_table;
    QString m_userId;
    QStringList m_columns;
    QList<qint64> m_seqs;
    bool m_single;
    qsizetype m_at = 0;
    qsizetype m_written = 0;
    bool m_done = false;
};

// A body written to a temporary file first (the rows a delete removed).
class FileStream : public ReplyStream
{
public:
    // The file was just written, so reading starts again from its beginning.
    explicit FileStream(std::unique_ptr<QTemporaryFile> file) : m_file(std::move(file)) { m_file->seek(0); }
    // QTemporaryFile::read returns an empty array at the end of the file, which ends the stream;
    // the file is deleted when the stream is destroyed.
    QByteArray next(AccountDatabase &) override { return m_file->read(streamPieceBytes); }

private:
    std::unique_ptr<QTemporaryFile> m_file;
};

QByteArray contentRange(qint64 offset, qint64 count, std::optional<qint64> total)
{
    const QByteArray all = total ? QByteArray::number(*total) : QByteArray("*");
    if (count == 0)
        return "*/" + all;
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + count - 1) + '/' + all;
}

Reply notSingle(qint64 rows)
{
    return restError(406, QStringLiteral("PGRST116"), QStringLiteral("Cannot coerce the result to a single JSON object"),
                     QStringLiteral("The result contains %1 rows").arg(rows));
}

Reply readFailed()
{
    return restError(500, QStringLiteral("XX000"), QStringLiteral("The table could not be read"));
}

Reply writeFailed()
{
    return restError(500, QStringLiteral("XX000"), QStringLiteral("The rows could not be written"));
}

// Counts code points: the low half of a surrogate pair adds nothing, so an emoji counts as one
// character, as maxCharacters expects.
qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

} // namespace

TableRequest::TableRequest(AccountDatabase &database, const AccountDatabase::Table &table, const QString &userId,
                           Limits limits)
    : m_database(database)
    , m_table(table)
    , m_userId(userId)
    , m_limits(limits)
{
}

// Writes the object in the given column order; a name the table lacks, or a null value, writes
// null.
QByteArray TableRequest::rowJson(const AccountDatabase::Table &table, const AccountDatabase::Row &row,
                                 const QStringList &columns)
{
    QByteArray out = "{";
    for (const QString &name : columns) {
        const Column *column = table.column(name);
        if (out.size() > 1)
            out += ',';
        appendJsonString(out, name);
        out += ':';
        const QVariant value = row.value(name);
        if (!column || value.isNull()) {
            out += "null";
            continue;
        }
        switch (column->type) {
        case ColumnType::Json:
            // Stored as the compact JSON text the server wrote.
            out += value.toString().toUtf8();
            break;
        case ColumnType::Bool:
            // Booleans stored as 1 and 0 go out as true and false.
            out += value.toLongLong() != 0 ? "true" : "false";
            break;
        case ColumnType::Text:
        case ColumnType::Uuid:
        case ColumnType::Timestamp:
            appendJsonString(out, value.toString());
            break;
        }
    }
    out += '}';
    return out;
}

Reply TableRequest::run(const QByteArray &method, const QByteArray &rawQuery, const Headers &headers,
                        const QByteArray &body)
{
    // Only the first 20 bytes of an unsupported method are echoed.
    if (method != "GET" && method != "POST" && method != "PATCH" && method != "DELETE")
        return restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method: %1")
                                                              .arg(QString::fromLatin1(method.left(20))));
    TableQuery query;
    // All checks on the query string and headers run before any database work.
    if (auto refused = TableQuery::decode(m_table, method, rawQuery, headers.prefer, headers.accept, &query))
        return *refused;
    if (method == "GET")
        return read(query);
    if (method == "POST")
        return insert(query, body);
    if (method == "PATCH")
        return update(query, body);
    return remove(query);
}

// The body stays empty and the stream sends all of it, so the rows are read after this reply is
// built.
Reply TableRequest::rowsReply(int status, const TableQuery &query, const QList<qint64> &seqs,
                              std::optional<qint64> total) const
{
    Reply reply{status, {}, {}, {}, {}};
    reply.headers.append({"Content-Range", contentRange(query.offset, seqs.size(), total)});
    reply.contentType = query.singleObject ? "application/vnd.pgrst.object+json; charset=utf-8"
                                           : "application/json; charset=utf-8";
    reply.stream = std::make_shared<RowStream>(m_table, m_userId, query.columns, seqs, query.singleObject);
    return reply;
}

Reply TableRequest::read(const TableQuery &query)
{
    QList<qint64> seqs;
    std::optional<qint64> total;
    // The anonymous role never reaches the database.
    if (!m_userId.isEmpty()) {
        const auto found = m_database.matchingSeqs(m_table, m_userId, query.where, query.orderBy, query.limit,
                                                   query.offset);
        if (!found)
            return readFailed();
        seqs = *found;
        if (query.countExact) {
            total = m_database.countMatching(m_table, m_userId, query.where);
            if (!total)
                return readFailed();
        }
    } else if (query.countExact) {
        total = 0; // the anonymous role sees no rows
    }
    // A single object needs exactly one row; zero or several give 406.
    if (query.singleObject && seqs.size() != 1)
        return notSingle(seqs.size());
    // An offset equal to the total passes and gives an empty range; only an offset past the last
    // row is refused.
    if (total && query.offset > 0 && query.offset > *total) {
        return restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                         QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                             .arg(query.offset)
                             .arg(*total));
    }
    // Limit 10, offset 0 and 25 matching rows give 10 seqs, status 206 and "0-9/25"; without a
    // count the status is always 200.
    const bool partial = total && seqs.size() < *total;
    return rowsReply(partial ? 206 : 200, query, seqs, total);
}

// Converts one JSON object of a body into column values in stored form, or returns the reply that
// refuses it; values keeps the object's key order.
std::optional<Reply> TableRequest::valuesOf(const QJsonObject &object, const TableQuery &query,
                                            AccountDatabase::Values *values) const
{
    const QString rlsMessage =
        QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(m_table.name);
    for (auto it = object.begin(); it != object.end(); ++it) {
        // With a columns parameter, keys outside that list are dropped silently rather than
        // refused.
        if (query.bodyColumns && !query.bodyColumns->contains(it.key()))
            continue; // only the listed columns are taken
        const Column *column = m_table.column(it.key());
        if (!column || !column->writable) {
            return restError(400, QStringLiteral("PGRST204"),
                             QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                 .arg(it.key(), m_table.name));
        }
        const QJsonValue value = it.value();
        if (value.isNull()) {
            // Booleans also refuse null, since they are stored as 0 and 1.
            if (column->required || column->type == ColumnType::Bool) {
                return restError(400, QStringLiteral("23502"),
                                 QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                                     .arg(column->name, m_table.name));
            }
            values->append({column->name, QVariant()});
            continue;
        }
        if (!ServerJson::isWellFormed(value))
            return restError(400, QStringLiteral("22P05"), QStringLiteral("unsupported Unicode escape sequence"));
        QVariant stored;
        switch (column->type) {
        case ColumnType::Json: {
            // Wrapping the value in an array lets a bare string or number be written as compact
            // JSON; the brackets are then cut off, and not counted toward maxSettingsBytes. The
            // string "ab" is stored as the four bytes "ab" including its quotes.
            const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
            if (text.size() - 2 > m_limits.maxSettingsBytes) {
                return restError(400, QStringLiteral("22001"),
                                 QStringLiteral("value too long for column \"%1\" (at most %2 bytes)")
                                     .arg(column->name)
                                     .arg(m_limits.maxSettingsBytes));
            }
            stored = QString::fromUtf8(text.mid(1, text.size() - 2));
            break;
        }
        case ColumnType::Bool:
            if (!value.isBool()) {
                return restError(400, QStringLiteral("22P02"),
                                 QStringLiteral("invalid input syntax for type boolean: %1")
                                     .arg(QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))));
            }
            stored = value.toBool() ? 1 : 0;
            break;
        case ColumnType::Text:
        case ColumnType::Uuid:
        case ColumnType::Timestamp: {
            if (!value.isString()) {
                return restError(400, QStringLiteral("22P02"),
                                 QStringLiteral("invalid input for column \"%1\"").arg(column->name));
            }
            if (auto refused = TableQuery::storedValue(m_table, *column, value.toString(), &stored))
                return refused;
            // The length is counted on the value as sent, in code points.
            if (column->maxCharacters > 0 && characterCount(value.toString()) > column->maxCharacters) {
                return restError(400, QStringLiteral("22001"),
                                 QStringLiteral("value too long for type character varying(%1)").arg(column->maxCharacters));
            }
            break;
        }
        }
        // user_id may be sent, but only as the caller's own id; the anonymous role gets 401 and
        // any other user 403.
        if (column->name == QLatin1String("user_id") && stored.toString() != m_userId)
            return restError(m_userId.isEmpty() ? 401 : 403, QStringLiteral("42501"), rlsMessage);
        values->append({column->name, stored});
    }
    return std::nullopt;
}

// Inserts one object or an array of objects as the caller's rows, all in one transaction, so one
// refused row leaves none written.
Reply TableRequest::insert(const TableQuery &query, const QByteArray &body)
{
    const QString rlsMessage =
        QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(m_table.name);
    if (m_userId.isEmpty())
        return restError(401, QStringLiteral("42501"), rlsMessage);
    // on_conflict may name only the table's one unique column.
    if (!query.onConflict.isEmpty() && query.onConflict != m_table.uniqueColumn) {
        return restError(400, QStringLiteral("42P10"),
                         QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT target"));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    QList<QJsonObject> objects;
    if (document.isObject()) {
        objects << document.object();
    } else if (document.isArray()) {
        for (const QJsonValue &value : document.array()) {
            // Every array element must be an object; an empty array passes and inserts nothing.
            if (!value.isObject())
                return restError(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
            objects << value.toObject();
        }
    } else {
        return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    }
    QList<AccountDatabase::Values> inserts;
    for (const QJsonObject &object : objects) {
        AccountDatabase::Values values;
        if (auto refused = valuesOf(object, query, &values))
            return *refused;
        bool hasUser = false;
        for (const auto &entry : values)
            hasUser = hasUser || entry.first == QLatin1String("user_id");
        // A row without user_id gets the caller's, which also meets a required user_id column in
        // the check below.
        if (!hasUser)
            values.prepend({QStringLiteral("user_id"), m_userId});
        for (const auto &column : m_table.columns) {
            bool present = false;
            for (const auto &entry : values)
                present = present || entry.first == column.name;
            if (column.required && !present) {
                return restError(400, QStringLiteral("23502"),
                                 QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                                     .arg(column.name, m_table.name));
            }
            // Listed in columns but absent from this object: null, unless
            // the client asked for the column's default.
            if (!present && query.bodyColumns && query.bodyColumns->contains(column.name) && !query.missingDefault
                && column.writable) {
                if (column.type == ColumnType::Bool) {
                    return restError(400, QStringLiteral("23502"),
                                     QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                                         .arg(column.name, m_table.name));
                }
                values.append({column.name, QVariant()});
            }
        }
        inserts << values;
    }

    if (!m_database.begin())
        return writeFailed();
    // Compared by address, so only the one shared presets table object gets the cap.
    if (&m_table == &AccountDatabase::presetsTable()) {
        const auto count = m_database.rowCount(m_table, m_userId);
        if (!count) {
            m_database.rollback();
            return readFailed();
        }
        // The count is taken inside the transaction: with a cap of 50, 48 existing rows and 3 new
        // ones make 51, which is refused.
        if (*count + inserts.size() > m_limits.maxPresetsPerUser) {
            m_database.rollback();
            return restError(400, QStringLiteral("P0001"),
                             QStringLiteral("a user may keep at most %1 presets").arg(m_limits.maxPresetsPerUser));
        }
    }
    const bool resolving = !query.onConflict.isEmpty() || query.mergeDuplicates || query.ignoreDuplicates;
    QList<AccountDatabase::Row> rows;
    for (const auto &values : inserts) {
        bool conflict = false;
        // Without on_conflict or a resolution preference both flags are false, so a duplicate is
        // reported as a conflict.
        const auto row = m_database.insert(m_table, values, resolving && query.mergeDuplicates,
                                           resolving && query.ignoreDuplicates, &conflict);
        if (conflict) {
            m_database.rollback();
            return restError(409, QStringLiteral("23505"),
                             QStringLiteral("duplicate key value violates unique constraint \"%1_%2_key\"")
                                 .arg(m_table.name, m_table.uniqueColumn));
        }
        if (!row) {
            m_database.rollback();
            return writeFailed();
        }
        // An empty row is left out of the reply and of the single-object count.
        if (!row->isEmpty())
            rows << *row;
    }
    // The row count is checked before commit so that a refused single-object insert writes
    // nothing.
    if (query.singleObject && rows.size() != 1) {
        m_database.rollback();
        return notSingle(rows.size());
    }
    if (!m_database.commit()) {
        m_database.rollback();
        return writeFailed();
    }
    // return=minimal and return=headers-only give 201 with no body.
    if (query.returning != TableQuery::Return::Representation)
        return {201, {}, {}, {}, {}};
    QByteArray json;
    // Inserted rows are built in memory, not streamed.
    for (const auto &row : rows)
        json += (json.isEmpty() ? "" : ",") + rowJson(m_table, row, query.columns);
    Reply reply{201, query.singleObject ? json : "[" + json + "]", {}, {}, {}};
    if (query.singleObject)
        reply.contentType = "application/vnd.pgrst.object+json; charset=utf-8";
    return reply;
}

// On success the transaction stays open for the caller to commit or roll back; on failure it is
// already rolled back. All matching rows are taken, with no order, limit or offset.
std::variant<QList<qint64>, Reply> TableRequest::beginWriteOfMatchingRows(const TableQuery &query)
{
    if (!m_database.begin())
        return writeFailed();
    const auto found = m_database.matchingSeqs(m_table, m_userId, query.where, {}, -1, 0);
    if (!found) {
        m_database.rollback();
        return readFailed();
    }
    if (query.singleObject && found->size() != 1) {
        m_database.rollback();
        return notSingle(found->size());
    }
    return *found;
}

Reply TableRequest::update(const TableQuery &query, const QByteArray &body)
{
    // An unfiltered update would reach every row of the user, so it is refused.
    if (!query.filtered)
        return restError(400, QStringLiteral("21000"), QStringLiteral("UPDATE requires a WHERE clause"));
    if (m_userId.isEmpty()) {
        // The anonymous role sees no rows, so there is nothing to change.
        if (query.singleObject)
            return notSingle(0);
        if (query.returning != TableQuery::Return::Representation)
            return {204, {}, {{"Content-Range", contentRange(0, 0, query.countExact ? std::optional<qint64>(0) : std::nullopt)}}, {}, {}};
        return rowsReply(200, query, {}, query.countExact ? std::optional<qint64>(0) : std::nullopt);
    }
    // Only a single JSON object is accepted as an update body.
    const auto object = ServerJson::jsonObject(body);
    if (!object)
        return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    AccountDatabase::Values values;
    if (!m_userId.isEmpty()) {
        // The body is checked before the transaction opens, so a refused body leaves nothing to
        // roll back.
        if (auto refused = valuesOf(*object, query, &values))
            return *refused;
    }
    QList<qint64> seqs;
    if (!m_userId.isEmpty()) {
        auto matching = beginWriteOfMatchingRows(query);
        if (auto *refused = std::get_if<Reply>(&matching))
            return *refused;
        seqs = std::get<QList<qint64>>(matching);
        // A failure in either the update or the commit rolls back the whole change.
        if (!m_database.update(m_table, m_userId, seqs, values) || !m_database.commit()) {
            m_database.rollback();
            return writeFailed();
        }
    } else if (query.singleObject) {
        return notSingle(0);
    }
    std::optional<qint64> total;
    if (query.countExact)
        total = seqs.size();
    if (query.returning != TableQuery::Return::Representation)
        return {204, {}, {{"Content-Range", contentRange(0, seqs.size(), total)}}, {}, {}};
    // The rows are streamed after commit, so the reply shows their updated values.
    return rowsReply(200, query, seqs, total);
}

Reply TableRequest::remove(const TableQuery &query)
{
    // An unfiltered delete would remove every row of the user, so it is refused.
    if (!query.filtered)
        return restError(400, QStringLiteral("21000"), QStringLiteral("DELETE requires a WHERE clause"));
    QList<qint64> seqs;
    std::unique_ptr<QTemporaryFile> removed;
    if (!m_userId.isEmpty()) {
        auto matching = beginWriteOfMatchingRows(query);
        if (auto *refused = std::get_if<Reply>(&matching))
            return *refused;
        seqs = std::get<QList<qint64>>(matching);
        if (query.returning == TableQuery::Return::Representation) {
            // The removed rows can be many and large: they wait in a file.
            removed = std::make_unique<QTemporaryFile>();
            if (!removed->open()) {
                m_database.rollback();
                return writeFailed();
            }
            // The rows are serialized before the delete, inside the same transaction; a stream
            // read after the delete would skip every row as gone.
            RowStream rows(m_table, m_userId, query.columns, seqs, query.singleObject);
            for (QByteArray piece = rows.next(m_database); !piece.isEmpty(); piece = rows.next(m_database)) {
                // A short write aborts the delete, so rows are never removed without the reply
                // that returns them.
                if (removed->write(piece) != piece.size()) {
                    m_database.rollback();
                    return writeFailed();
                }
            }
        }
        if (!m_database.remove(m_table, m_userId, seqs) || !m_database.commit()) {
            m_database.rollback();
            return writeFailed();
        }
    } else if (query.singleObject) {
        return notSingle(0);
    }
    std::optional<qint64> total;
    if (query.countExact)
        total = seqs.size();
    // Content-Range always starts at 0 here, since writes take no offset.
    Reply reply{204, {}, {{"Content-Range", contentRange(0, seqs.size(), total)}}, {}, {}};
    if (query.returning != TableQuery::Return::Representation)
        return reply;
    reply.status = 200;
    reply.contentType = query.singleObject ? "application/vnd.pgrst.object+json; charset=utf-8"
                                           : "application/json; charset=utf-8";
    if (removed)
        reply.stream = std::make_shared<FileStream>(std::move(removed));
    else
        reply.body = query.singleObject ? "null" : "[]";
    return reply;
}
