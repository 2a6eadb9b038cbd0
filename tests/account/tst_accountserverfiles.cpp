// The account server program's database files: the token signing secret and
// the password hashes reach the write-ahead log beside the database, so every
// one of those files is the owner's alone, whatever the umask the server was
// started with and whatever modes an earlier database had.
#include "BackendFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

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

} // namespace

class TestAccountServerFiles : public QObject
{
    Q_OBJECT

private slots:
    void databaseFilesAreTheOwnersAlone_data();
    void databaseFilesAreTheOwnersAlone();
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
    const QString program = testsupport::runtimeDir() + "/velmorax-account-server";
    QVERIFY2(QFile::exists(program), qPrintable(program));
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    const QString database = folder + "/accounts.sqlite";
    if (before != "nothing") {
        // Made by another tool, under the umask of this row.
        const mode_t previous = ::umask(mode_t(umask));
        const bool made = QDir().mkpath(folder);
        ::umask(previous);
        QVERIFY(made);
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
    server.start(program, {"--database", database, "--ready-file", ready, "--publishable-key", "test-key",
                           "--pbkdf2-iterations", "1000"});
    const bool started = server.waitForStarted();
    ::umask(previous);
    QVERIFY(started);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(ready).size() > 0, 10000);
    QFile readyFile(ready);
    QVERIFY(readyFile.open(QIODevice::ReadOnly));

    // A user signs up: the secret and the password hash are written.
    BackendFixture f(QString::fromUtf8(readyFile.readAll()).trimmed(), "test-key");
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

QTEST_MAIN(TestAccountServerFiles)
#include "tst_accountserverfiles.moc"
