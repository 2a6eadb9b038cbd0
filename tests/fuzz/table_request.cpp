// The account server's table requests (query string, Prefer and Accept
// headers, body) from user A, against a real database that also holds user
// B's rows. Whatever A sends: no server error, nothing of B's in the reply
// (but what A sent itself), and B's rows exactly as they were.
#include "FuzzCheck.h"
#include "AccountDatabase.h"
#include "TableRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// State shared by every run and built once in LLVMFuzzerInitialize: the database file, the two
// user ids, and B's rows as first read.
struct World
{
    // Commits on tmpfs cost no disk flush.
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/velmorax-fuzz-XXXXXX")
                                                               : QDir::tempPath() + QStringLiteral("/velmorax-fuzz-XXXXXX")};
    AccountDatabase database;
    QString a;
    QString b;
    QByteArray bRows;
    QStringList bMarks; // texts only B's rows hold
};

// Set by LLVMFuzzerInitialize before any run and kept for the whole process.
World *world = nullptr;

// Every stored value of userId's rows, in one text, read on a connection of
// the check's own.
QByteArray rowsOf(const QString &userId)
{
    // Prepared once on the fuzz-check connection and then reused with a fresh bind on each call.
    // That connection must already be open before the first call.
    static QSqlQuery presets = [] {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("fuzz-check")));
        query.prepare(QStringLiteral("SELECT group_concat(seq || '|' || id || '|' || name || '|' || settings || '|' ||"
                                     " is_favorite || '|' || coalesce(last_used_at, '-') || '|' || updated_at, '#')"
                                     " FROM velmorax_presets WHERE user_id = ?"));
        return query;
    }();
    static QSqlQuery preferences = [] {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("fuzz-check")));
        query.prepare(QStringLiteral("SELECT group_concat(seq || '|' || settings || '|' || updated_at, '#')"
                                     " FROM velmorax_user_preferences WHERE user_id = ?"));
        return query;
    }();
    QByteArray all;
    // Each query yields one group_concat text per table, followed by a newline. A change to any
    // listed column of B's rows, or a row added or removed, changes the result.
    for (QSqlQuery *query : {&presets, &preferences}) {
        query->addBindValue(userId);
        FUZZ_CHECK(query->exec() && query->next());
        all += query->value(0).toString().toUtf8() + '\n';
        query->finish();
    }
    return all;
}

QString addUser(const QString &email)
{
    bool duplicate = false;
    // If createUser gives no user, the setup aborts instead of running with a missing id.
    const auto user = world->database.createUser(email, QStringLiteral("pbkdf2-sha256$1$AA==$AA=="), &duplicate);
    FUZZ_CHECK(user.has_value());
    return user->id;
}

void addRow(const AccountDatabase::Table &table, const QString &userId, AccountDatabase::Values values)
{
    bool conflict = false;
    values.prepend({QStringLiteral("user_id"), userId});
    FUZZ_CHECK(world->database.insert(table, values, false, false, &conflict).has_value());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    world = new World;
    QString error;
    FUZZ_CHECK(world->database.open(world->dir.filePath(QStringLiteral("accounts.sqlite")), &error));
    world->a = addUser(QStringLiteral("a@example.com"));
    world->b = addUser(QStringLiteral("b@example.com"));
    const auto &presets = AccountDatabase::presetsTable();
    for (const QString &userId : {world->a, world->b}) {
        // Only B's texts carry bravo-secret, so that word in a reply can come only from B's rows
        // or from the input.
        const QString owner = userId == world->a ? QStringLiteral("alpha") : QStringLiteral("bravo-secret");
        addRow(presets, userId, {{QStringLiteral("name"), owner + QStringLiteral(" look")},
                                 {QStringLiteral("settings"), QStringLiteral("{\"owner\":\"%1\"}").arg(owner)}});
        addRow(presets, userId, {{QStringLiteral("name"), owner + QStringLiteral(" other")},
                                 {QStringLiteral("settings"), QStringLiteral("{}")},
                                 {QStringLiteral("is_favorite"), 1}});
        addRow(AccountDatabase::preferencesTable(), userId,
               {{QStringLiteral("settings"), QStringLiteral("{\"who\":\"%1\"}").arg(owner)}});
    }
    // A second connection, apart from the one the database object uses, so the check does not read
    // through the code under test.
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz-check"));
    check.setDatabaseName(world->dir.filePath(QStringLiteral("accounts.sqlite")));
    FUZZ_CHECK(check.open());
    world->bRows = rowsOf(world->b);
    // Confirms the snapshot really holds B's preset settings before any run compares against it.
    FUZZ_CHECK(world->bRows.contains("bravo-secret"));
    world->bMarks = {world->b, QStringLiteral("bravo-secret")};
    // Each of B's preset ids is added to the marks, since the inserts above never set an id and
    // its value is only known after insertion.
    const auto bSeqs = world->database.matchingSeqs(presets, world->b, {}, {}, -1, 0);
    for (const qint64 seq : *bSeqs)
        world->bMarks << world->database.rowBySeq(presets, world->b, seq)->value(QStringLiteral("id")).toString();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 2)
        return 0;
    static const QByteArray methods[] = {"GET", "POST", "PATCH", "DELETE", "PUT", "GET", "PATCH", "DELETE"};
    // The low three bits pick the method, with GET, PATCH and DELETE listed twice. Bit value 8
    // picks the preferences table, and bit value 16 sends the request with no caller.
    const QByteArray method = methods[data[0] & 7];
    const AccountDatabase::Table &table =
        (data[0] & 8) ? AccountDatabase::preferencesTable() : AccountDatabase::presetsTable();
    const QString caller = (data[0] & 16) ? QString() : world->a;
    // The rest: query string, Prefer, Accept, one line each, then the body.
    QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)).split('\n');
    // Pads the list to four parts so a short input still gives a query string, two headers and a
    // body, any of which may be empty.
    while (parts.size() < 4)
        parts.append(QByteArray());
    // Newlines after the third line belong to the body, so they are joined back in.
    const QByteArray body = parts.mid(3).join('\n');

    TableRequest request(world->database, table, caller, {4096, 12});
    ServerReply reply = request.run(method, parts[0], {parts[1], parts[2]}, body);
    // A streamed reply is drained into the body so the mark check below sees all of it. The loop
    // ends at the first empty piece.
    if (reply.stream) {
        for (QByteArray piece = reply.stream->next(world->database); !piece.isEmpty();
             piece = reply.stream->next(world->database))
            reply.body += piece;
    }
    // A status below 200 or any 5xx fails the run, whatever the input was.
    FUZZ_CHECK(reply.status >= 200 && reply.status < 500);
    // Error messages quote what they refuse: a mark A sent may come back.
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &mark : world->bMarks)
        FUZZ_CHECK(!reply.body.contains(mark.toUtf8()) || input.contains(mark.toUtf8()));
    // B's rows must read back byte for byte as they were at setup, so no request from A may have
    // written to them.
    FUZZ_CHECK(rowsOf(world->b) == world->bRows);
    return 0;
}
