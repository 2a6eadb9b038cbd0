// The start lock of RunningCopy: a start waits while another start holds the
// lock beside the socket (it is between "nobody there" and listening), and
// goes on once that one lets go; a lock file an earlier run left behind holds
// nobody up.
#include "platform/RunningCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

class TestRunningCopy : public QObject
{
    Q_OBJECT

private slots:
    void claimWaitsForTheStartLock_data()
    {
        QTest::addColumn<int>("heldMs"); // -1: the file is there, nobody holds it
        QTest::newRow("no lock file yet") << 0;
        QTest::newRow("lock file left by an earlier run") << -1;
        QTest::newRow("another start holds the lock") << 400;
    }

    void claimWaitsForTheStartLock()
    {
        QFETCH(int, heldMs);
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("run/velmorax.socket"));
        std::thread holder;
        if (heldMs != 0) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("run"))));
            const int fd = ::open(QFile::encodeName(socket + QStringLiteral(".lock")).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            if (heldMs > 0) {
                QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
                holder = std::thread([fd, heldMs] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
                    ::close(fd);
                });
            } else {
                ::close(fd);
            }
        }

        QElapsedTimer clock;
        clock.start();
        RunningCopy copy(socket);
        const RunningCopy::Role role = copy.claim();
        const qint64 took = clock.elapsed();
        if (holder.joinable())
            holder.join();

        QCOMPARE(role, RunningCopy::Role::first);
        QVERIFY(QFile::exists(socket));
        if (heldMs > 0)
            QVERIFY2(took >= heldMs - 50, qPrintable(QString::number(took)));
    }

    // A copy that has claimed lets go of the lock: the next start finds the
    // running copy instead of waiting, and the lock is free again once
    // the claim is decided.
    void theLockIsFreeOnceTheClaimIsDecided()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("run/velmorax.socket"));
        RunningCopy copy(socket);
        QCOMPARE(copy.claim(), RunningCopy::Role::first);
        const int fd = ::open(QFile::encodeName(socket + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
    }
};

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
