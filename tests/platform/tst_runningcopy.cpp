// The start lock of RunningCopy: a start waits while another start holds the
// lock beside the socket (it is between "nobody there" and listening), and
// goes on once that one lets go; a lock file an earlier run left behind holds
// nobody up. Whatever holds the socket, a start reads no more of its answer
// than an answer has.
#include "platform/RunningCopy.h"
#include "support/ResidentPeak.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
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

    // Something at the socket that answers the first start with bytes
    // without end (and then listens no more): the start takes an answer's
    // worth, finds it is no answer, and becomes the running copy.
    void aFloodingAnswerIsNotTakenIn()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("run/velmorax.socket"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("run"))));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socket);
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listening >= 0);
        QCOMPARE(::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listening, 1), 0);
        std::atomic<qint64> sent = 0;
        std::thread flood([listening, &sent] {
            const int peer = ::accept(listening, nullptr, nullptr);
            ::close(listening);
            if (peer < 0)
                return;
            const QByteArray piece(64 * 1024, 'x');
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 3000) {
                const ssize_t written = ::send(peer, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
                if (written <= 0)
                    break;
                sent += written;
            }
            ::close(peer);
        });

        const qint64 idle = testsupport::ResidentPeak::residentBytes();
        testsupport::ResidentPeak peak;
        RunningCopy copy(socket);
        const RunningCopy::Role role = copy.claim(500);
        const qint64 held = peak.end() - idle;
        flood.join();
        qInfo("held at most %lld KiB more; the flood sent %lld KiB", held / 1024, sent.load() / 1024);
        QCOMPARE(role, RunningCopy::Role::first);
        QVERIFY2(held < 32 * 1024 * 1024, qPrintable(QString::number(held)));
    }
};

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
