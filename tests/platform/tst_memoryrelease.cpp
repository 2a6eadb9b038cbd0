// The release after a quiet moment also lets go of Qt's shared pixmap
// cache: while that cache holds anything, its 30 s ageing timer wakes the
// otherwise idle program. Bringing in a window's pages ahead of its first
// paint leaves what they hold as it was.
#include "support/ManualScheduler.h"

#include "platform/MemoryPolicy.h"
#include "platform/MemoryReleaser.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QThreadPool>
#include <QtTest>

#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

class TestMemoryRelease : public QObject
{
    Q_OBJECT

private slots:
    void quietReleaseEmptiesThePixmapCache()
    {
        QPixmap picture(32, 32);
        picture.fill(Qt::red);
        const QPixmapCache::Key byKey = QPixmapCache::insert(picture);
        QVERIFY(QPixmapCache::insert(QStringLiteral("icon-32"), picture));

        ManualScheduler scheduler;
        MemoryReleaser releaser(&scheduler);
        releaser.noteActivity();
        scheduler.advance(MemoryReleaser::quietMs - 1);
        QPixmap found;
        QVERIFY2(QPixmapCache::find(QStringLiteral("icon-32"), &found), "released before the quiet moment");

        scheduler.advance(1);
        QVERIFY(!QPixmapCache::find(QStringLiteral("icon-32"), &found));
        QVERIFY(!QPixmapCache::find(byKey, &found));
    }

    // Shared memory, as a window's backing store is: pages that were never
    // written are not resident until something brings them in.
    void populatingBringsPagesInAndKeepsTheirContents()
    {
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t pages = 64;
        auto *memory = static_cast<unsigned char *>(
            ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        QVERIFY(memory != MAP_FAILED);
        std::memset(memory + 3 * page + 17, 0x5a, 100);

        // From the middle of the first page to the middle of the last.
        MemoryPolicy::populateInBackground(memory + page / 2, (pages - 1) * page);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));

        std::vector<unsigned char> resident(pages);
        QCOMPARE(::mincore(memory, pages * page, resident.data()), 0);
        for (std::size_t i = 0; i < pages; ++i)
            QVERIFY2(resident[i] & 1, qPrintable(QStringLiteral("page %1 not brought in").arg(i)));
        for (std::size_t i = 0; i < pages * page; ++i) {
            const bool written = i >= 3 * page + 17 && i < 3 * page + 117;
            if (memory[i] != (written ? 0x5a : 0))
                QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        }

        // A range that is gone by the time the worker gets to it.
        QCOMPARE(::munmap(memory, pages * page), 0);
        MemoryPolicy::populateInBackground(memory, pages * page);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    }
};

QTEST_MAIN(TestMemoryRelease)
#include "tst_memoryrelease.moc"
