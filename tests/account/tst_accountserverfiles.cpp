// The account server program's database files: the token signing secret and
// the password hashes reach the write-ahead log beside the database, so every
// one of those files is the owner's alone, whatever the umask the server was
// started with and whatever modes an earlier database had. Files and folders
// of other users, and links to them, are refused.
#include "BackendFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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

} // namespace

class TestAccountServerFiles : public QObject
{
    Q_OBJECT

private slots:
    void databaseFilesAreTheOwnersAlone_data();
    void databaseFilesAreTheOwnersAlone();
    void refusesWhatIsNotItsOwn_data();
    void refusesWhatIsNotItsOwn();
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
    const QString writable = "the folder {folder} may be written by other users and is not sticky";
    QTest::newRow("database of another user") << "database" << true << "data/accounts.sqlite" << owned;
    for (const QString &suffix : companions) {
        QTest::newRow(qPrintable(suffix + " of another user"))
            << suffix << true << "data/accounts.sqlite" + suffix << "{db}" + suffix + " is owned by {other}, not by {me}";
    }
    QTest::newRow("folder of another user")
        << "folder" << true << "data" << "the folder {folder} is owned by {other}, neither by {me}";
    QTest::newRow("link planted by another user to their file")
        << "their link" << true << "elsewhere.sqlite" << "{db} " + link;
    QTest::newRow("link at the database's path to a file of ours")
        << "our link" << false << "elsewhere.sqlite" << "{db} " + link;
    QTest::newRow("link at -wal to a file of ours") << "-wal link" << false << "elsewhere.sqlite" << "{db}-wal " + link;
    QTest::newRow("folder anyone may write, not sticky") << "0777" << false << "data" << writable;
    QTest::newRow("folder its group may write, not sticky") << "0770" << false << "data" << writable;
    QTest::newRow("sticky folder anyone may write") << "01777" << false << "data" << "";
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

QTEST_MAIN(TestAccountServerFiles)
#include "tst_accountserverfiles.moc"
