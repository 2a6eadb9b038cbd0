// What an update leaves on the disk: the cache folders stay the user's
// alone, a download stops at its size and on a full disk with the system's
// reason, an unpack onto a full disk says why, and what killed or failed
// installs left is removed at the next start, never what a running install
// still needs.
#include "UpdateInstallerFixture.h"

#include "platform/FolderLock.h"
#include "platform/MemoryPolicy.h"
#include "support/ThreadShare.h"
#include "support/ReleaseServerThread.h"
#include "support/ResidentPeak.h"
#include "support/SmallFilesystem.h"
#include "update/UpdateDownload.h"

#include <QFuture>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using testsupport::ReleaseServerThread;
using testsupport::ResidentPeak;

namespace {

// The permission bits in octal ("0700"), "missing" when there is nothing.
QString modeOf(const QString &path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("filler"));
    names.sort();
    return names;
}

constexpr qint64 kMiB = 1024 * 1024;

// The most a TCP socket of this system buffers, from the third field of
// /proc/sys/net/ipv4/tcp_rmem or tcp_wmem (`fallback` when it cannot be read).
qint64 socketBufferLimit(const char *file, qint64 fallback)
{
    QFile limits(QString::fromLatin1(file));
    if (!limits.open(QIODevice::ReadOnly))
        return fallback;
    const QList<QByteArray> fields = limits.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 value = fields.value(2).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

class TestUpdateHousekeeping : public QObject, protected UpdateInstallerFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpSuite(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void cacheFoldersStayPrivate_data();
    void cacheFoldersStayPrivate();
    void leftoversGoAtTheNextStart_data();
    void leftoversGoAtTheNextStart();
    void downloadStopsAtItsSize_data();
    void downloadStopsAtItsSize();
    void endlessDownloadHoldsLittleAndLeavesTheMainThreadFree();
    void tricklingDownloadEnds_data();
    void tricklingDownloadEnds();
    void downloadOntoAFullDisk_data();
    void downloadOntoAFullDisk();
    void unpackOntoAFullDisk();

private:
    QString cache() const { return m_base->filePath(QStringLiteral("cache")); }
    QString own() const { return cache() + QStringLiteral("/Velmorax"); }
    QString work() const { return own() + QStringLiteral("/Updates"); }
};

void TestUpdateHousekeeping::cacheFoldersStayPrivate_data()
{
    QTest::addColumn<int>("umask");
    // The mode of the folders that were there before (0: none were).
    QTest::addColumn<int>("existing");
    QTest::newRow("made now, umask 022") << 022 << 0;
    QTest::newRow("made now, umask 000") << 0 << 0;
    QTest::newRow("there at 0755, as an earlier version left them") << 022 << 0755;
    QTest::newRow("there at 0777") << 022 << 0777;
}

void TestUpdateHousekeeping::cacheFoldersStayPrivate()
{
    QFETCH(int, umask);
    QFETCH(int, existing);
    if (existing != 0) {
        for (const QString &folder : {cache(), own(), work()}) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(existing)), 0);
        }
    }
    const QString package = makePackage(QStringLiteral("1.2.0"), 7);
    auto installer = makeInstaller(m_installed);
    const mode_t previous = ::umask(mode_t(umask));
    const QString outcome = installAndWait(*installer, manifestFor(package, 7));
    ::umask(previous);
    QCOMPARE(outcome, QString());

    // The script waits for the program to quit: its work folder is there.
    const QString workFolder = QFileInfo(m_launcher->arguments.at(1)).absolutePath();
    QCOMPARE(QFileInfo(workFolder).absolutePath(), work());
    QCOMPARE(modeOf(workFolder), QStringLiteral("0700"));
    QCOMPARE(modeOf(work()), QStringLiteral("0700"));
    QCOMPARE(modeOf(own()), QStringLiteral("0700"));
    // The user's cache folder is left as it was; made now, it is private.
    QCOMPARE(modeOf(cache()), existing != 0 ? QStringLiteral("0%1").arg(existing, 0, 8) : QStringLiteral("0700"));
}

void TestUpdateHousekeeping::leftoversGoAtTheNextStart_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<bool>("removed");
    QTest::newRow("an install killed while its script ran") << "killed script" << true;
    QTest::newRow("an install that failed before its script cleaned up") << "dead folder" << true;
    QTest::newRow("an install whose script still runs") << "running script" << false;
    QTest::newRow("a download in progress") << "download" << false;
    QTest::newRow("the reason of a failed install") << "reason" << false;
    QTest::newRow("a folder named otherwise") << "other folder" << false;
    QTest::newRow("a link named like a work folder") << "link" << false;
}

void TestUpdateHousekeeping::leftoversGoAtTheNextStart()
{
    QFETCH(QString, leftover);
    QFETCH(bool, removed);
    QVERIFY(QDir().mkpath(work()));
    std::unique_ptr<FolderLock> downloading;
    QString entry;
    if (leftover.endsWith(QLatin1String("script"))) {
        const QString package = makePackage(QStringLiteral("1.2.0"), 7);
        auto installer = makeInstaller(m_installed);
        QCOMPARE(installAndWait(*installer, manifestFor(package, 7)), QString());
        entry = QFileInfo(m_launcher->arguments.at(1)).absolutePath();
        // The program that started it has quit (its lock went with it).
        installer.reset();
        if (leftover == QLatin1String("running script")) {
            // A script that has only just been started may not hold its lock
            // yet: the next start is tried once it does.
            QTRY_VERIFY(!FolderLock(entry, FolderLock::Mode::exclusive).isHeld());
        }
        if (leftover == QLatin1String("killed script")) {
            m_launcher->process->kill();
            QVERIFY(m_launcher->process->waitForFinished());
            // Its last child (a pause of its wait for the program) ends too.
            QTRY_VERIFY(FolderLock(entry, FolderLock::Mode::exclusive).isHeld());
        }
        QVERIFY(QFileInfo::exists(m_launcher->arguments.at(1)));
    } else if (leftover == QLatin1String("dead folder") || leftover == QLatin1String("download")) {
        entry = work() + QStringLiteral("/install-a1B2c3");
        QVERIFY(writeFile(entry + QStringLiteral("/Velmorax-update-7.tar.gz.part"), QByteArray(4096, 'p')));
        if (leftover == QLatin1String("download"))
            downloading = std::make_unique<FolderLock>(entry, FolderLock::Mode::shared);
    } else if (leftover == QLatin1String("reason")) {
        entry = work() + QStringLiteral("/last-install-failure.txt");
        QVERIFY(writeFile(entry, "The update could not be installed: could not unpack the package."));
    } else if (leftover == QLatin1String("other folder")) {
        entry = work() + QStringLiteral("/install-keep");
        QVERIFY(writeFile(entry + QStringLiteral("/notes.txt"), "not ours"));
    } else if (leftover == QLatin1String("link")) {
        QVERIFY(writeFile(m_base->filePath(QStringLiteral("elsewhere/keep.txt")), "keep"));
        entry = work() + QStringLiteral("/install-Z9y8x7");
        QVERIFY(QFile::link(m_base->filePath(QStringLiteral("elsewhere")), entry));
    }
    QVERIFY(QFileInfo::exists(entry) || QFileInfo(entry).isSymLink());

    // The next start.
    auto next = makeInstaller(m_installed);
    next->removeLeftovers().waitForFinished();
    QCOMPARE(!QFileInfo::exists(entry) && !QFileInfo(entry).isSymLink(), removed);
    if (leftover == QLatin1String("reason")) {
        QCOMPARE(next->takeFailureReason(),
                 std::optional<QString>("The update could not be installed: could not unpack the package."));
    }
    if (leftover == QLatin1String("link"))
        QVERIFY(QFileInfo::exists(m_base->filePath(QStringLiteral("elsewhere/keep.txt"))));
    if (leftover == QLatin1String("running script")) {
        // The install goes on undisturbed, and cleans up after itself.
        m_terminator->program.kill();
        QVERIFY(m_terminator->program.waitForFinished());
        QVERIFY(m_launcher->process->waitForFinished(120000));
        QCOMPARE(m_launcher->process->exitCode(), 0);
        QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.2.0"));
        QCOMPARE(entriesOf(work()), QStringList());
    }
}

void TestUpdateHousekeeping::downloadStopsAtItsSize_data()
{
    QTest::addColumn<qint64>("manifestSize");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<QString>("status");
    QTest::newRow("endless answer, the manifest gives the size")
        << qint64(1024 * 1024) << true
        << "The update download was stopped because it grew past the package size the release manifest gives "
           "(1048576 bytes).";
    QTest::newRow("endless answer, no size in the manifest")
        << qint64(-1) << true
        << "The update download was stopped because it grew past 2 MB, the largest update Velmorax downloads.";
    QTest::newRow("package larger than the manifest says")
        << qint64(1000) << false
        << "The update download was stopped because it grew past the package size the release manifest gives "
           "(1000 bytes).";
}

void TestUpdateHousekeeping::downloadStopsAtItsSize()
{
    QFETCH(qint64, manifestSize);
    QFETCH(bool, endless);
    QFETCH(QString, status);
    VelmoraxUpdateManifest manifest = manifestFor(makePackage(QStringLiteral("1.2.0"), 7), 7);
    if (manifestSize >= 0)
        manifest.packageSizeBytes = manifestSize;
    if (endless) {
        ReleaseServer::Response response;
        response.endless = true;
        m_server->setResponse(manifest.downloadURL.path(), response);
    }
    auto installer = makeInstaller(m_installed);
    installer->setPackageSizeCap(2 * 1024 * 1024);
    QCOMPARE(installAndWait(*installer, manifest), status);
    // Nothing of the download is kept, and the server was hung up on.
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(m_launcher->program.isEmpty());
    if (endless) {
        const qint64 sent = m_server->endlessBytesSent();
        QTest::qWait(300);
        QVERIFY2(m_server->endlessBytesSent() == sent, "the download still runs");
    }
}

void TestUpdateHousekeeping::endlessDownloadHoldsLittleAndLeavesTheMainThreadFree()
{
    // The server sends from a thread of its own, as fast as loopback goes:
    // far faster than a disk takes it, or a busy window would.
    const QString path = QStringLiteral("/Velmorax-update-7.tar.gz");
    ReleaseServerThread endless;
    ReleaseServer::Response response;
    response.endless = true;
    endless.server().setResponse(path, response);
    QVERIFY(endless.start());
    VelmoraxUpdateManifest manifest = manifestFor(makePackage(QStringLiteral("1.2.0"), 7), 7);
    manifest.downloadURL = endless.server().url(path);
    auto installer = makeInstaller(m_installed);
    const qint64 cap = 256 * kMiB;
    installer->setPackageSizeCap(cap);

    MemoryPolicy::releaseFreeMemory();
    const qint64 idle = ResidentPeak::residentBytes();
    QVERIFY(idle > 0);
    ResidentPeak peak;
    const testsupport::ThreadShare share;
    const QString status = installAndWait(*installer, manifest);
    const qint64 mainWrote = share.mainWrittenBytes();
    const qint64 othersWrote = share.otherWrittenBytes();
    const qint64 held = peak.end() - idle;
    QTest::qWait(50);
    const qint64 heldAfter = ResidentPeak::residentBytes() - idle;
    const qint64 sent = endless.server().endlessBytesSent();
    endless.stop();
    qInfo("sent %lld MiB; held at most %lld MiB, %lld MiB after; written %lld KiB on the main thread, %lld MiB on "
          "others",
          sent / kMiB, held / kMiB, heldAfter / kMiB, mainWrote / 1024, othersWrote / kMiB);

    QCOMPARE(status, QStringLiteral("The update download was stopped because it grew past 256 MB, the largest "
                                    "update Velmorax downloads."));
    QCOMPARE(leftovers(), QStringList());
    // The reply reads a few MiB ahead of the file: the server got to send
    // the cap and what the sockets hold, not gigabytes into a buffer. Qt
    // takes in all a socket holds at once (up to the system's receive
    // buffer), and a busy machine lets the sockets fill up before the
    // file's thread gets to them: the bounds leave room for a full receive
    // buffer in the kernel and another in the reply, and a full send buffer.
    const qint64 received = socketBufferLimit("/proc/sys/net/ipv4/tcp_rmem", 6 * kMiB);
    const qint64 sending = socketBufferLimit("/proc/sys/net/ipv4/tcp_wmem", 4 * kMiB);
    const qint64 ahead = UpdateDownload::readAheadBytes;
    const qint64 sentBound = cap + std::max(32 * kMiB, 2 * received + sending + ahead + 4 * kMiB);
    const qint64 heldBound = std::max(50 * kMiB, 2 * received + ahead + 16 * kMiB);
    QVERIFY2(sent <= sentBound, qPrintable(QStringLiteral("%1 of at most %2").arg(sent).arg(sentBound)));
    QVERIFY2(held <= heldBound, qPrintable(QStringLiteral("%1 of at most %2").arg(held).arg(heldBound)));
    // Nothing of the download stays once it ended (the bound leaves room
    // for what the server's thread keeps in its heap).
    QVERIFY2(heldAfter <= 32 * kMiB, qPrintable(QString::number(heldAfter)));
    // The window answers throughout: the file is written on another thread
    // (with the writes on the main thread it waited for many seconds), none
    // of it on the main thread. (Bytes, not how long the window waited,
    // which a busy machine stretches.)
    QVERIFY2(mainWrote < kMiB && othersWrote >= cap, qPrintable(share.summary()));
}

void TestUpdateHousekeeping::tricklingDownloadEnds_data()
{
    // A byte every 100 ms keeps the idle time-out from ever firing: the
    // download ends under its rate floor, or when the user cancels it.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("status");
    QTest::newRow("under the rate floor")
        << "floor" << "The update download was stopped because it slowed to less than 1 KB in 1 second.";
    QTest::newRow("cancelled by the user") << "cancel" << "The update download was cancelled.";
}

void TestUpdateHousekeeping::tricklingDownloadEnds()
{
    QFETCH(QString, ending);
    QFETCH(QString, status);
    VelmoraxUpdateManifest manifest = manifestFor(makePackage(QStringLiteral("1.2.0"), 7), 7);
    QFile package(makePackage(QStringLiteral("1.2.0"), 7));
    QVERIFY(package.open(QIODevice::ReadOnly));
    m_server->setResponse(manifest.downloadURL.path(),
                          {200, package.readAll(), "application/gzip", {}, 0, false, 100});
    auto installer = makeInstaller(m_installed);
    if (ending == QLatin1String("floor"))
        installer->setDownloadRateFloor(1024, 1000);
    QSignalSpy failed(installer.get(), &AppUpdateInstaller::installFailed);
    installer->install(manifest);
    if (ending == QLatin1String("cancel")) {
        // Under way: bytes of the package are on the disk.
        const auto partSize = [this] {
            for (const QString &folder : QDir(work()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QFileInfo part(work() + QLatin1Char('/') + folder + QStringLiteral("/Velmorax-update-7.tar.gz.part"));
                if (part.exists())
                    return part.size();
            }
            return qint64(-1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(partSize() > 2, 60000);
        QVERIFY(installer->isRunning());
        installer->cancel();
    }
    // The whole package at this pace takes hours: the status tells what
    // ended it.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    QCOMPARE(failed.first().first().toString(), status);
    QVERIFY(!installer->isRunning());
    // Nothing of the download is left, the server was hung up on, and
    // nothing was started.
    QCOMPARE(leftovers(), QStringList());
    QTRY_COMPARE(m_server->tricklingConnections(), 0);
    QVERIFY(m_launcher->program.isEmpty());
}

void TestUpdateHousekeeping::downloadOntoAFullDisk_data()
{
    QTest::addColumn<qint64>("roomLeft");
    QTest::newRow("full disk") << qint64(0);
    QTest::newRow("room for the start of the package") << qint64(256 * 1024);
}

void TestUpdateHousekeeping::downloadOntoAFullDisk()
{
    QFETCH(qint64, roomLeft);
    SmallFilesystem disk(2048);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.error()));
    QVERIFY(disk.fill(roomLeft));
    const QString package = makePackage(QStringLiteral("1.2.0"), 7);
    m_locator = std::make_unique<MarkerBundleLocator>(m_installed, m_base->filePath(QStringLiteral("opt")));
    AppUpdateInstaller installer(AppUpdateInstaller::Services{m_locator.get(), m_launcher.get(), m_terminator.get(),
                                                              disk.path() + QStringLiteral("/Velmorax/Updates"),
                                                              disk.path() + QStringLiteral("/Velmorax")});
    QCOMPARE(installAndWait(installer, manifestFor(package, 7)),
             QStringLiteral("The update could not be installed: could not save the download (No space left on device)."));
    QVERIFY(m_launcher->program.isEmpty());
    QCOMPARE(entriesOf(disk.path() + QStringLiteral("/Velmorax/Updates")), QStringList());
}

void TestUpdateHousekeeping::unpackOntoAFullDisk()
{
    // The install folder on a disk that holds it but not a second copy.
    SmallFilesystem disk(24 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.error()));
    QVERIFY(unpack(makePackage(QStringLiteral("1.0.0"), 1), disk.path()));
    m_installed = disk.path() + QStringLiteral("/Velmorax");
    const QString package = makePackage(QStringLiteral("1.2.0"), 7);
    auto installer = makeInstaller(m_installed);
    QCOMPARE(installAndWait(*installer, manifestFor(package, 7)), QString());
    m_terminator->program.kill();
    QVERIFY(m_terminator->program.waitForFinished());
    QVERIFY(m_launcher->process->waitForFinished(120000));
    QVERIFY(m_launcher->process->exitCode() != 0);

    // The reason says why; the old install is whole and started again; no
    // staging folder, package or script is left.
    QCOMPARE(installer->takeFailureReason(),
             std::optional<QString>("The update could not be installed: could not unpack the package "
                                    "(No space left on device)."));
    QCOMPARE(infoOf(m_installed).value("CFBundleShortVersionString").toString(), QStringLiteral("1.0.0"));
    QVERIFY(BundleLocator::isInstallFolder(m_installed));
    QTRY_VERIFY(startedLog().endsWith('\n'));
    QCOMPARE(entriesOf(disk.path()), QStringList{QStringLiteral("Velmorax")});
    QCOMPARE(entriesOf(work()), QStringList());
}

QTEST_GUILESS_MAIN(TestUpdateHousekeeping)
#include "tst_update_housekeeping.moc"
