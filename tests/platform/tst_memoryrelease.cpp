// The release after a quiet moment also lets go of Qt's shared pixmap
// cache: while that cache holds anything, its 30 s ageing timer wakes the
// otherwise idle program.
#include "support/ManualScheduler.h"

#include "platform/MemoryReleaser.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QtTest>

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
};

QTEST_MAIN(TestMemoryRelease)
#include "tst_memoryrelease.moc"
