/*
 * Tests three platform helpers used by the self-updater. SystemProcessLauncher must start a
 * detached program, pass arguments untouched by any shell, and report a program that cannot start.
 * QtAppTerminator must quit the event loop no sooner than its delay. BundleLocator and
 * MarkerBundleLocator must treat a folder as an install only when its marker file holds exactly
 * the identifier. The locator tests also fix how the program folder, install root and bundle name
 * are derived.
 */
#include "platform/AppTerminator.h"
#include "platform/BundleLocator.h"
#include "platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns false if the file cannot be opened or the write is short.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first because locatesTheRunningInstall writes its marker into a
    // folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The platform pieces the self-updater stands on: starting the installer,
// quitting, and recognising an install folder.
class TestUpdatePlatform : public QObject
{
    Q_OBJECT

private slots:
    void launcherStartsAProcessThatOutlivesTheCall();
    void launcherReportsAProgramThatCannotStart();
    void terminatorQuitsAfterTheDelay();
    void recognisesInstallFolders_data();
    void recognisesInstallFolders();
    void locatesTheRunningInstall();
};

void TestUpdatePlatform::launcherStartsAProcessThatOutlivesTheCall()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // The path travels as an argument, with characters a shell would act on.
    const QString odd = dir.filePath(QStringLiteral("a b;$(touch x)'\"\n.txt"));
    SystemProcessLauncher launcher;
    // "sh" becomes $0, odd becomes $1 and out becomes $2. The sleep keeps the child running after
    // startDetached returns, and the stdout and stderr noise must not affect the call.
    QVERIFY(launcher.startDetached(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("sleep 0.2; printf '%s' \"$1\" > \"$2\"; echo noise; echo more >&2"),
                                    QStringLiteral("sh"), odd, out}));
    // QTRY_VERIFY spins the event loop and polls until the detached child has written its output
    // or the timeout passes.
    QTRY_VERIFY(QFileInfo(out).size() > 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // printf '%s' adds no newline, so an exact match proves the argument arrived byte for byte.
    QCOMPARE(QString::fromUtf8(file.readAll()), odd);
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("x"))));
}

void TestUpdatePlatform::launcherReportsAProgramThatCannotStart()
{
    SystemProcessLauncher launcher;
    QVERIFY(!launcher.startDetached(QStringLiteral("/nonexistent/velmorax-helper"), {}));
}

void TestUpdatePlatform::terminatorQuitsAfterTheDelay()
{
    QtAppTerminator terminator;
    // The terminator reports the test process's own id.
    QCOMPARE(terminator.processId(), QCoreApplication::applicationPid());
    QElapsedTimer clock;
    clock.start();
    terminator.terminateAfter(350);
    // QCoreApplication::quit() ends the running event loop.
    QCoreApplication::exec();
    // The 10 ms below the 350 ms delay is slack for timer accuracy, so the check rejects only a
    // quit that clearly fires early.
    QVERIFY2(clock.elapsed() >= 340, qPrintable(QString::number(clock.elapsed())));
}

void TestUpdatePlatform::recognisesInstallFolders_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<bool>("install");
    // A trailing line break is optional. Another identifier, an empty file, no file, or the
    // identifier padded with 8192 spaces are all refused.
    QTest::newRow("marker with the identifier") << QByteArray("com.velmorax.app\n") << true;
    QTest::newRow("identifier without a line break") << QByteArray("com.velmorax.app") << true;
    QTest::newRow("another program's identifier") << QByteArray("com.example.other\n") << false;
    QTest::newRow("empty marker") << QByteArray() << false;
    // "(none)" is a sentinel that makes the test skip writing the marker file.
    QTest::newRow("no marker") << QByteArray("(none)") << false;
    QTest::newRow("identifier inside a large file") << QByteArray("com.velmorax.app") + QByteArray(8192, ' ') << false;
}

void TestUpdatePlatform::recognisesInstallFolders()
{
    QFETCH(QByteArray, marker);
    QFETCH(bool, install);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Velmorax"));
    QVERIFY(QDir().mkpath(folder));
    if (marker != "(none)")
        QVERIFY(writeFile(folder + QLatin1Char('/') + BundleLocator::markerFileName(), marker));
    QCOMPARE(BundleLocator::isInstallFolder(folder), install);
    // The static check and the locator's runningInstall must agree on every row.
    QCOMPARE(MarkerBundleLocator(folder).runningInstall().has_value(), install);
}

void TestUpdatePlatform::locatesTheRunningInstall()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Velmorax"));
    // This literal marker name must equal BundleLocator::markerFileName() for the folder to be
    // recognised.
    QVERIFY(writeFile(folder + QStringLiteral("/velmorax.install"), "com.velmorax.app\n"));
    // The trailing slash is given on purpose: programFolder must come back without it.
    const MarkerBundleLocator locator(folder + QStringLiteral("/"), dir.filePath(QStringLiteral("opt")));
    QCOMPARE(locator.programFolder(), folder);
    QCOMPARE(locator.runningInstall(), std::optional<QString>(folder));
    QCOMPARE(locator.installRoot(), dir.filePath(QStringLiteral("opt")));
    // The bundle name is the program folder's last path component.
    QCOMPARE(locator.bundleName(), QStringLiteral("Velmorax"));

    // The test program itself runs from a build tree: no install, root /opt.
    const MarkerBundleLocator running;
    QCOMPARE(running.programFolder(), QCoreApplication::applicationDirPath());
    QVERIFY(!running.runningInstall());
    QCOMPARE(running.installRoot(), QStringLiteral("/opt"));
}

QTEST_GUILESS_MAIN(TestUpdatePlatform)
#include "tst_update_platform.moc"
