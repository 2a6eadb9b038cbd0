// The account server program's database files: the token signing secret and
// the password hashes reach the write-ahead log beside the database, so every
// one of those files is the owner's alone, whatever the umask the server was
// started with and whatever modes an earlier database had. Files and folders
// of other users, links to them, and folders others may make files in or
// move are refused; a secret others could read is replaced, and the sessions
// it signed end.
#include "AccessToken.h"
#include "AccountDatabase.h"
#include "BackendFixture.h"
#include "DatabaseFiles.h"
#include "LoopbackHttp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace accounttest;

namespace {

// The permission bits in octal ("0600"), "missing" when there is no file.
QString modeOf(const QString &path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

bool makeFile(const QString &path, int mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

const QStringList companions{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

// The user another user's files are given to: only root can make them.
constexpr uid_t otherUser = 65534;

QString userName(uid_t uid)
{
    const passwd *entry = ::getpwuid(uid);
    return entry && entry->pw_name && *entry->pw_name ? QString::fromLocal8Bit(entry->pw_name)
                                                       : QStringLiteral("uid %1").arg(uid);
}

// Owner, kind and mode of path itself (a link is not followed), and a file's
// size.
QString entryOf(const QString &path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    const QString entry = QStringLiteral("uid %1 mode %2").arg(status.st_uid).arg(status.st_mode, 0, 8);
    return S_ISDIR(status.st_mode) ? entry : entry + QStringLiteral(" size %1").arg(status.st_size);
}

// Every entry under folder, with its owner, kind and mode, as lines.
QStringList treeOf(const QString &folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        lines.append(path.mid(folder.size()) + ": " + entryOf(path));
    }
    lines.sort();
    return lines;
}

QString program()
{
    return testsupport::runtimeDir() + "/velmorax-account-server";
}

QStringList serverArguments(const QString &database, const QString &ready)
{
    return {"--database", database, "--ready-file", ready, "--publishable-key", "test-key", "--pbkdf2-iterations", "1000"};
}

// The server's base address once it listens, empty when it ended first.
QString waitUntilListening(QProcess &server, const QString &ready)
{
    QDeadlineTimer deadline(10000);
    while (QFileInfo(ready).size() == 0 && server.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    QFile readyFile(ready);
    if (!readyFile.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(readyFile.readAll()).trimmed();
}

QJsonObject object(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

class TestAccountServerFiles : public QObject
{
    Q_OBJECT

private slots:
    void databaseFilesAreTheOwnersAlone_data();
    void databaseFilesAreTheOwnersAlone();
    void refusesWhatIsNotItsOwn_data();
    void refusesWhatIsNotItsOwn();
    void walksThePathAsGiven_data();
    void walksThePathAsGiven();
    void anotherUserRacingTheOpen_data();
    void anotherUserRacingTheOpen();
    void exposedSecretIsReplaced_data();
    void exposedSecretIsReplaced();
};

void TestAccountServerFiles::databaseFilesAreTheOwnersAlone_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<QString>("before");
    for (const int mask : {022, 000}) {
        const QString prefix = QStringLiteral("umask %1, ").arg(mask, 3, 8, QLatin1Char('0'));
        QTest::newRow(qPrintable(prefix + "no database yet")) << mask << "nothing";
        QTest::newRow(qPrintable(prefix + "a 0644 database")) << mask << "database";
        QTest::newRow(qPrintable(prefix + "a 0644 database with 0644 journal files"))
            << mask << "database and journals";
    }
}

void TestAccountServerFiles::databaseFilesAreTheOwnersAlone()
{
    QFETCH(int, umask);
    QFETCH(QString, before);
    QVERIFY2(QFile::exists(program()), qPrintable(program()));
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    const QString database = folder + "/accounts.sqlite";
    if (before != "nothing") {
        // Made by another tool. A folder that anyone may write would be
        // refused (refusesWhatIsNotItsOwn): it is made under the usual umask.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(makeFile(database, 0644));
        if (before == "database and journals") {
            for (const QString &suffix : companions)
                QVERIFY(makeFile(database + suffix, 0644));
        }
    }
    const QString folderBefore = modeOf(folder);

    const QString ready = dir.filePath("ready");
    QProcess server;
    const mode_t previous = ::umask(mode_t(umask));
    server.start(program(), serverArguments(database, ready));
    const bool started = server.waitForStarted();
    ::umask(previous);
    QVERIFY(started);
    const QString url = waitUntilListening(server, ready);
    QVERIFY2(!url.isEmpty(), server.readAllStandardError().constData());

    // A user signs up: the secret and the password hash are written.
    BackendFixture f(url, "test-key");
    VelmoraxBackend &backend = f.make();
    backend.setAuthEmail("files@example.com");
    backend.setAuthPassword("password-f");
    QVERIFY(await([&](auto done) { backend.signUp(done); }));
    QCOMPARE(backend.status(), QString("Signed up and signed in."));

    QCOMPARE(modeOf(database), QString("0600"));
    QCOMPARE(modeOf(database + "-wal"), QString("0600"));
    QCOMPARE(modeOf(database + "-shm"), QString("0600"));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(modeOf(folder + '/' + name) == "0600", qPrintable(name));
    // A folder the server made is private; one that was there is left as the
    // user had it.
    QCOMPARE(modeOf(folder), before == "nothing" ? QString("0700") : folderBefore);

    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 0);
    // After a clean stop, what stays is still the owner's alone.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(modeOf(folder + '/' + name) == "0600", qPrintable(name));
}

// Each row plants something in the database's folder and names what must
// stay as it was: another user's file, or one a planted link leads to, is
// never opened, changed or given the secret, and a refusal leaves nothing
// behind. {db} is the database's path,
// {folder} its folder, {other} the other user and {me} the one running.
void TestAccountServerFiles::refusesWhatIsNotItsOwn_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("needsRoot");
    QTest::addColumn<QString>("watched"); // relative to the temporary folder
    QTest::addColumn<QString>("refusal"); // "" when the server starts

    const QString owned = "{db} is owned by {other}, not by {me}, who runs the server";
    const QString link = "is a symbolic link, which the server does not follow";
    const QString writable = "the folder {folder} may be written by other users, who could make files where SQLite "
                             "keeps the database's log and journal; keep the database in a folder that only {me} "
                             "may write";
    QTest::newRow("database of another user") << "database" << true << "data/accounts.sqlite" << owned;
    for (const QString &suffix : companions) {
        QTest::newRow(qPrintable(suffix + " of another user"))
            << suffix << true << "data/accounts.sqlite" + suffix << "{db}" + suffix + " is owned by {other}, not by {me}";
    }
    QTest::newRow("folder of another user")
        << "folder" << true << "data" << "the folder {folder} is owned by {other}, not by root, who runs the server";
    QTest::newRow("link planted by another user to their file")
        << "their link" << true << "elsewhere.sqlite" << "{db} " + link;
    QTest::newRow("link at the database's path to a file of ours")
        << "our link" << false << "elsewhere.sqlite" << "{db} " + link;
    QTest::newRow("link at -wal to a file of ours") << "-wal link" << false << "elsewhere.sqlite" << "{db}-wal " + link;
    QTest::newRow("-wal another name of a file of ours (hard link)")
        << "-wal hard link" << false << "elsewhere.sqlite" << "{db}-wal has other names (hard links)";
    QTest::newRow("folder anyone may write, not sticky") << "0777" << false << "data" << writable;
    QTest::newRow("folder its group may write, not sticky") << "0770" << false << "data" << writable;
    QTest::newRow("sticky folder anyone may write") << "01777" << false << "data" << writable;
    QTest::newRow("folder others may read") << "0755" << false << "data" << "";
}

void TestAccountServerFiles::refusesWhatIsNotItsOwn()
{
    QFETCH(QString, plant);
    QFETCH(bool, needsRoot);
    QFETCH(QString, watched);
    QFETCH(QString, refusal);
    if (needsRoot && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");

    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    const QString database = folder + "/accounts.sqlite";
    const QString elsewhere = dir.filePath("elsewhere.sqlite");
    QVERIFY(QDir().mkpath(folder));
    auto giveAway = [](const QString &path) {
        return ::lchown(QFile::encodeName(path).constData(), otherUser, otherUser) == 0;
    };
    auto symlink = [](const QString &target, const QString &path) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    };
    if (plant == "database" || companions.contains(plant)) {
        // Made first by the other user, as `umask 0; : > file` makes it.
        const QString file = plant == "database" ? database : database + plant;
        QVERIFY(makeFile(file, 0666));
        QVERIFY(giveAway(file));
    } else if (plant == "folder") {
        QVERIFY(giveAway(folder));
    } else if (plant == "-wal hard link") {
        QVERIFY(makeFile(elsewhere, 0644));
        QVERIFY(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(database + "-wal").constData()) == 0);
    } else if (plant == "their link" || plant == "our link" || plant == "-wal link") {
        QVERIFY(makeFile(elsewhere, 0644));
        QVERIFY(symlink(elsewhere, plant == "-wal link" ? database + "-wal" : database));
        if (plant == "their link")
            QVERIFY(giveAway(elsewhere) && giveAway(database));
    } else {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(plant.toInt(nullptr, 8))) == 0);
    }
    const QString before = entryOf(dir.filePath(watched));
    const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    const QString ready = dir.filePath("ready");
    QProcess server;
    server.start(program(), serverArguments(database, ready));
    QVERIFY(server.waitForStarted());
    const QString url = waitUntilListening(server, ready);
    if (refusal.isEmpty()) {
        QVERIFY2(!url.isEmpty(), server.readAllStandardError().constData());
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitCode(), 0);
    } else {
        QVERIFY(server.state() == QProcess::NotRunning || server.waitForFinished(10000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 1);
        QVERIFY2(url.isEmpty(), qPrintable(url));
        const QString expected = QString(refusal)
                                     .replace("{db}", database)
                                     .replace("{folder}", folder)
                                     .replace("{other}", userName(otherUser))
                                     .replace("{me}", userName(::geteuid()));
        const QString printed = QString::fromLocal8Bit(server.readAllStandardError());
        QVERIFY2(printed.contains(expected), qPrintable(printed));
        // Nothing was made before the refusal either.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), filesBefore);
    }
    QCOMPARE(entryOf(dir.filePath(watched)), before);
}

// The database's path is walked as it was given: a folder another user owns
// ends the walk before a link in it is read or a folder is made, so a link
// they made to a folder of root's leads nowhere, and a refused start leaves
// nothing behind. A link of the user's own, in a folder that is theirs, is
// followed. {t} is the temporary folder, {other} the other user.
void TestAccountServerFiles::walksThePathAsGiven_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("database"); // below {t}; relative to {t} when it does not start with "/"
    QTest::addColumn<QString>("refusal");  // "" when the server starts
    QTest::addColumn<QString>("made");     // the database the server made, when it starts

    const QString othersFolder = "the folder {t}/home/other is owned by {other}, not by root, who runs the server";
    QTest::newRow("link in another user's folder to a folder of root's")
        << "their folder" << "/home/other/link/new/accounts.sqlite" << othersFolder << "";
    QTest::newRow("missing folders in another user's folder")
        << "their folder" << "/home/other/new/accounts.sqlite" << othersFolder << "";
    QTest::newRow("link another user made in a sticky folder anyone may write")
        << "their link" << "/shared/link/new/accounts.sqlite"
        << "{t}/shared/link is a symbolic link owned by {other}, which the server does not follow" << "";
    QTest::newRow("link of our own to a folder of ours")
        << "our link" << "/link/new/accounts.sqlite" << "" << "/etc/new/accounts.sqlite";
    QTest::newRow("relative path through a link of our own")
        << "our link" << "link/../link/new/accounts.sqlite" << "" << "/etc/new/accounts.sqlite";
}

void TestAccountServerFiles::walksThePathAsGiven()
{
    QFETCH(QString, layout);
    QFETCH(QString, database);
    QFETCH(QString, refusal);
    QFETCH(QString, made);
    if (layout.startsWith("their") && ::geteuid() != 0)
        QSKIP("only root can give a folder or a link to another user");

    QTemporaryDir dir;
    const QString t = dir.path();
    // "etc" stands for a folder of root's (or of the user running the test).
    QVERIFY(QDir().mkpath(t + "/etc"));
    auto giveAway = [](const QString &path) {
        return ::lchown(QFile::encodeName(path).constData(), otherUser, otherUser) == 0;
    };
    auto symlink = [](const QString &target, const QString &path) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    };
    if (layout == "their folder") {
        // As `other` would: `ln -s /etc ~/link`.
        QVERIFY(QDir().mkpath(t + "/home/other"));
        QVERIFY(symlink(t + "/etc", t + "/home/other/link"));
        QVERIFY(giveAway(t + "/home/other/link") && giveAway(t + "/home/other"));
    } else if (layout == "their link") {
        QVERIFY(QDir().mkpath(t + "/shared"));
        QVERIFY(::chmod(QFile::encodeName(t + "/shared").constData(), 01777) == 0);
        QVERIFY(symlink(t + "/etc", t + "/shared/link"));
        QVERIFY(giveAway(t + "/shared/link"));
    } else {
        QVERIFY(symlink("etc", t + "/link"));
    }
    const QStringList before = treeOf(t);

    QTemporaryDir readyDir;
    const QString ready = readyDir.filePath("ready");
    QProcess server;
    server.setWorkingDirectory(t);
    server.start(program(), serverArguments(database.startsWith('/') ? t + database : database, ready));
    QVERIFY(server.waitForStarted());
    const QString url = waitUntilListening(server, ready);
    if (refusal.isEmpty()) {
        QVERIFY2(!url.isEmpty(), server.readAllStandardError().constData());
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitCode(), 0);
        // Made where the link leads, the folder the user's alone.
        QCOMPARE(entryOf(t + made).left(entryOf(t + made).indexOf(" size")),
                 QStringLiteral("uid %1 mode 100600").arg(::geteuid()));
        const QString folder = QFileInfo(t + made).path();
        QCOMPARE(entryOf(folder), QStringLiteral("uid %1 mode 40700").arg(::geteuid()));
        return;
    }
    QVERIFY(server.state() == QProcess::NotRunning || server.waitForFinished(10000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 1);
    QVERIFY2(url.isEmpty(), qPrintable(url));
    const QString printed = QString::fromLocal8Bit(server.readAllStandardError());
    const QString expected = QString(refusal).replace("{t}", t).replace("{other}", userName(otherUser));
    QVERIFY2(printed.contains(expected), qPrintable(printed));
    // Nothing was made anywhere, neither where the link leads nor in the
    // other user's folder.
    QCOMPARE(treeOf(t), before);
}

// Another user acts in the moment between the server's checks and SQLite's
// open, where SQLite makes or takes the files beside the database by their
// names: they make the log and its index (0666, as `umask 0; exec 3<>file`
// does) and keep them open, or put a folder of their own in place of the
// database's. The database is one an earlier run made, so
// SQLite takes a log it finds. Either the folder is refused before the open,
// or the other user could make nothing there and reads nothing the server
// writes after it.
void TestAccountServerFiles::anotherUserRacingTheOpen_data()
{
    QTest::addColumn<int>("parentMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("attack"); // "companions" or "folder"
    QTest::addColumn<QString>("refusal"); // "" when the database opens

    const QString writable = "the folder {folder} may be written by other users, who could make files where SQLite "
                             "keeps the database's log and journal";
    QTest::newRow("private folder") << 0755 << 0700 << "companions" << "";
    QTest::newRow("folder others may read") << 0755 << 0755 << "companions" << "";
    QTest::newRow("sticky folder anyone may write, as /tmp") << 0755 << 01777 << "companions" << writable;
    QTest::newRow("sticky folder its group may write") << 0755 << 01770 << "companions" << writable;
    QTest::newRow("folder above anyone may write, not sticky")
        << 0777 << 0700 << "folder"
        << "the folder {parent} may be written by other users and is not sticky, so they could put a folder of "
           "their own in place of {folder}";
    QTest::newRow("sticky folder above anyone may write, as /tmp") << 01777 << 0700 << "folder" << "";
}

void TestAccountServerFiles::anotherUserRacingTheOpen()
{
    QFETCH(int, parentMode);
    QFETCH(int, folderMode);
    QFETCH(QString, attack);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    // The other user can reach the folders under test, and nothing else here.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString parent = dir.filePath("shared");
    const QString folder = parent + "/data";
    const QString database = folder + "/accounts.sqlite";
    QVERIFY(QDir().mkpath(folder));
    QString error;
    {
        AccountDatabase earlier;
        QVERIFY2(earlier.open(database, &error), qPrintable(error));
        QVERIFY(!earlier.tokenSecret().isEmpty());
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(parent).constData(), mode_t(parentMode)) == 0);

    // As the other user: what they made, "ready", then, once told, every
    // byte the files they hold open read.
    const QString script = R"(umask 0
case "$3" in
folder) mv "$2" "$2.moved" && mkdir "$2" && chmod 777 "$2" && command exec 6<>"$1" && echo "made $1" ;;
esac
command exec 3<>"$1-wal" && echo "made $1-wal"
command exec 4<>"$1-shm" && echo "made $1-shm"
echo ready
read go
for fd in 3 4 6; do eval "cat <&$fd"; done
)";
    const bool asAnotherUser = ::geteuid() == 0;
    QProcess other;
    QByteArray made; // what the other user said before the open went on
    bool raced = false;
    DatabaseFiles::setBeforeOpenHook([&](const QString &resolved) {
        raced = true;
        if (!asAnotherUser)
            return;
        other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "sh", "-c", script, "sh",
                                resolved, folder, attack});
        QDeadlineTimer deadline(10000);
        while (!made.contains("ready\n") && other.waitForReadyRead(int(deadline.remainingTime())))
            made += other.readAllStandardOutput();
    });
    const auto unhook = qScopeGuard([] { DatabaseFiles::setBeforeOpenHook({}); });

    AccountDatabase server;
    const bool opened = server.open(database, &error);
    if (opened && raced && asAnotherUser) {
        QVERIFY2(made.contains("ready\n"), made.constData());
        // A user signs up: their address and password hash go to the log.
        const QByteArray secret = server.tokenSecret();
        QVERIFY(!secret.isEmpty());
        bool duplicate = false;
        QVERIFY(server.createUser("raced@example.com", "pbkdf2-sha256$1000$salt$hash-of-raced", &duplicate));
        other.write("go\n");
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(10000));
        const QByteArray read = other.readAllStandardOutput();
        QVERIFY2(!read.contains("raced@example.com"), "another user read what the server wrote after the open");
        QVERIFY2(!read.contains(secret), "another user read the token signing secret");
        QVERIFY2(!made.contains("made "), made.constData());
    }
    if (!refusal.isEmpty()) {
        QVERIFY2(!opened, "the folder was not refused");
        QVERIFY2(error.contains(QString(refusal).replace("{folder}", folder).replace("{parent}", parent)),
                 qPrintable(error));
        QVERIFY(!raced);
        return;
    }
    QVERIFY2(opened, qPrintable(error));
    QVERIFY(raced);
    if (!asAnotherUser)
        QSKIP("only root can act as another user: the folder was taken, no one raced");
}

// A copy of the database taken while others could read its files holds the
// signing secret: after the server made them private, it signs with a new
// one, and the tokens issued before are refused.
void TestAccountServerFiles::exposedSecretIsReplaced_data()
{
    QTest::addColumn<QString>("widened"); // the file opened to others while the server was stopped
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("killed"); // stopped by SIGKILL: the log still holds the secret
    QTest::addColumn<bool>("replaced");

    QTest::newRow("files kept private") << "" << 0600 << false << false;
    QTest::newRow("database readable by all") << "" << 0644 << false << true;
    QTest::newRow("database readable by its group") << "" << 0640 << false << true;
    QTest::newRow("database writable by others") << "" << 0602 << false << true;
    QTest::newRow("log readable by others after a kill") << "-wal" << 0604 << true << true;
}

void TestAccountServerFiles::exposedSecretIsReplaced()
{
    QFETCH(QString, widened);
    QFETCH(int, mode);
    QFETCH(bool, killed);
    QFETCH(bool, replaced);

    QTemporaryDir dir;
    const QString database = dir.filePath("accounts.sqlite");
    const QString ready = dir.filePath("ready");
    QNetworkAccessManager network;
    auto start = [&](QProcess &server) {
        QFile::remove(ready);
        server.start(program(), serverArguments(database, ready));
        return server.waitForStarted() ? QUrl(waitUntilListening(server, ready)).port() : -1;
    };
    const QByteArray credentials = R"({"email":"exposed@example.com","password":"password-e"})";
    const QString presets = "/rest/v1/velmorax_presets?select=name";

    QProcess first;
    const int firstPort = start(first);
    QVERIFY(firstPort > 0);
    const QJsonObject signUp = object(send(network, firstPort, "POST", "/auth/v1/signup", {}, {}, credentials).body);
    const QByteArray access = signUp["access_token"].toString().toUtf8();
    const QString refresh = signUp["refresh_token"].toString();
    QVERIFY(!access.isEmpty() && !refresh.isEmpty());
    QCOMPARE(send(network, firstPort, "POST", presets, access, {}, R"({"name":"kept","settings":{}})").status, 201);
    if (killed)
        first.kill();
    else
        first.terminate();
    QVERIFY(first.waitForFinished(10000));

    // Opened to others; one of them copies the files and reads the secret.
    QVERIFY(::chmod(QFile::encodeName(database + widened).constData(), mode_t(mode)) == 0);
    QVERIFY(QDir().mkpath(dir.filePath("copy")));
    const QString copy = dir.filePath("copy/accounts.sqlite");
    QVERIFY(QFile::copy(database, copy));
    if (QFile::exists(database + "-wal"))
        QVERIFY(QFile::copy(database + "-wal", copy + "-wal"));
    QByteArray oldSecret;
    {
        const QString connection = QUuid::createUuid().toString();
        {
            QSqlDatabase stolen = QSqlDatabase::addDatabase("QSQLITE", connection);
            stolen.setDatabaseName(copy);
            QVERIFY(stolen.open());
            QSqlQuery query(stolen);
            QVERIFY(query.exec("SELECT value FROM server_settings WHERE key = 'token_secret'") && query.next());
            oldSecret = query.value(0).toByteArray();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    QVERIFY(!oldSecret.isEmpty());

    QProcess second;
    const int port = start(second);
    QVERIFY(port > 0);
    const int refusedOrServed = replaced ? 401 : 200;
    QCOMPARE(send(network, port, "GET", presets, access).status, refusedOrServed);
    const HttpReply refreshed = send(network, port, "POST", "/auth/v1/token?grant_type=refresh_token", {}, {},
                                     QJsonDocument(QJsonObject{{"refresh_token", refresh}}).toJson());
    QCOMPARE(refreshed.status, replaced ? 400 : 200);

    // Signing in again works, and nothing of the user's is lost.
    const HttpReply signIn = send(network, port, "POST", "/auth/v1/token?grant_type=password", {}, {}, credentials);
    QCOMPARE(signIn.status, 200);
    const QByteArray fresh = object(signIn.body)["access_token"].toString().toUtf8();
    const HttpReply list = send(network, port, "GET", presets, fresh);
    QCOMPARE(list.status, 200);
    QCOMPARE(QJsonDocument::fromJson(list.body).array(), QJsonArray({QJsonObject{{"name", "kept"}}}));

    // The new session's claims signed with the stolen secret: a forged token
    // for a session that is active.
    const QByteArray claims = fresh.split('.').value(1);
    const QJsonObject forgedClaims = QJsonDocument::fromJson(
        QByteArray::fromBase64(claims, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)).object();
    QVERIFY(forgedClaims.contains("session_id"));
    QCOMPARE(send(network, port, "GET", presets, AccessToken::sign(forgedClaims, oldSecret)).status, refusedOrServed);

    second.terminate();
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    // One line says so, only when it happened.
    const QString log = QString::fromLocal8Bit(second.readAllStandardError());
    QCOMPARE(log.count("a new token signing secret replaces the old one and every session has ended"),
             replaced ? 1 : 0);
    for (const QString &name : QDir(dir.path()).entryList({"accounts.sqlite*"}, QDir::Files))
        QVERIFY2(modeOf(dir.filePath(name)) == "0600", qPrintable(name));
}

QTEST_MAIN(TestAccountServerFiles)
#include "tst_accountserverfiles.moc"
