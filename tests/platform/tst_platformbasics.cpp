#include "support/FakeScreenInfo.h"
#include "support/ManualScheduler.h"

#include "platform/HeldScheduler.h"
#include "platform/MemoryReleaser.h"
#include "platform/NotificationHub.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "platform/SettingsStore.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class PlatformBasicsTest : public QObject
{
    Q_OBJECT

private slots:
    void qtSchedulerRunsInDueOrderAndHonoursGuardsAndCancel()
    {
        QtScheduler scheduler;
        QStringList log;
        auto guard = std::make_unique<QObject>();
        scheduler.after(30, nullptr, [&] { log << "late"; });
        scheduler.nextTurn(nullptr, [&] { log << "turn"; });
        scheduler.after(10, guard.get(), [&] { log << "guarded"; });
        const auto cancelled = scheduler.after(5, nullptr, [&] { log << "cancelled"; });
        scheduler.cancel(cancelled);
        guard.reset();
        QVERIFY(log.isEmpty()); // nothing runs before the loop turns
        QTRY_COMPARE(log, (QStringList{"turn", "late"}));
    }

    void manualSchedulerSteps()
    {
        ManualScheduler scheduler;
        QStringList log;
        scheduler.after(100, nullptr, [&] {
            log << "100";
            scheduler.after(50, nullptr, [&] { log << "150"; });
        });
        scheduler.nextTurn(nullptr, [&] { log << "0a"; });
        scheduler.nextTurn(nullptr, [&] { log << "0b"; });
        QCOMPARE(scheduler.runNextTurn(), 2);
        QCOMPARE(log, (QStringList{"0a", "0b"}));
        scheduler.advance(120);
        QCOMPARE(log.last(), QStringLiteral("100"));
        QCOMPARE(scheduler.pendingDelays(), QList<int>{50});
        scheduler.advance(29);
        QCOMPARE(log.size(), 3);
        scheduler.advance(1);
        QCOMPARE(log.last(), QStringLiteral("150"));
        QCOMPARE(scheduler.now(), 150);
    }

    void heldSchedulerWaitsForTheRelease()
    {
        ManualScheduler inner;
        HeldScheduler held(&inner);
        QStringList log;
        auto guard = std::make_unique<QObject>();
        held.nextTurn(nullptr, [&] { log << "first"; });
        held.after(100, nullptr, [&] { log << "late"; });
        const auto cancelledWhileHeld = held.nextTurn(nullptr, [&] { log << "cancelled while held"; });
        const auto cancelledAfterRelease = held.after(50, nullptr, [&] { log << "cancelled after release"; });
        held.nextTurn(guard.get(), [&] { log << "guard gone"; });
        held.nextTurn(nullptr, [&] { log << "second"; });
        held.cancel(cancelledWhileHeld);
        guard.reset();
        inner.advance(1000);
        QVERIFY(log.isEmpty());
        QCOMPARE(inner.pendingCount(), 0);

        held.release();
        held.cancel(cancelledAfterRelease);
        inner.runNextTurn();
        QCOMPARE(log, (QStringList{"first", "second"}));
        // Delays count from the release.
        inner.advance(99);
        QCOMPARE(log.size(), 2);
        inner.advance(1);
        QCOMPARE(log.last(), QStringLiteral("late"));
        // From then on everything goes straight through.
        const auto through = held.after(10, nullptr, [&] { log << "through"; });
        QCOMPARE(inner.pendingDelays(), QList<int>{10});
        held.cancel(through);
        held.nextTurn(nullptr, [&] { log << "now"; });
        inner.advance(20);
        QCOMPARE(log, (QStringList{"first", "second", "late", "now"}));
    }

    void memoryGoesBackOnceABurstIsOver()
    {
        ManualScheduler scheduler;
        int releases = 0;
        MemoryReleaser releaser(&scheduler, [&] { ++releases; });
        // Nothing happened: nothing is due, now or later.
        QCOMPARE(scheduler.pendingCount(), 0);
        // Each capture of a burst moves the release on; it comes once, after the last.
        for (int i = 0; i < 5; ++i) {
            releaser.noteActivity();
            scheduler.advance(MemoryReleaser::quietMs - 1);
        }
        QCOMPARE(releases, 0);
        scheduler.advance(1);
        QCOMPARE(releases, 1);
        QCOMPARE(scheduler.pendingCount(), 0);
        scheduler.advance(60000);
        QCOMPARE(releases, 1);
    }

    void pointerTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("screen");
        // Two 100x100 screens side by side; the second is lower by 50.
        QTest::newRow("inside first") << QPointF(50, 50) << 0;
        QTest::newRow("left edge is inside") << QPointF(0, 50) << 0;
        QTest::newRow("right edge belongs to the next") << QPointF(100, 60) << 1;
        QTest::newRow("top edge is outside") << QPointF(50, 0) << -1;
        QTest::newRow("bottom edge is inside") << QPointF(50, 100) << 0;
        QTest::newRow("second screen") << QPointF(150, 120) << 1;
        QTest::newRow("beyond both") << QPointF(250, 50) << -1;
    }

    void pointerTest()
    {
        QFETCH(QPointF, point);
        QFETCH(int, screen);
        FakeScreenInfo info;
        info.screenList = {FakeScreenInfo::screen({0, 0, 100, 100}),
                           FakeScreenInfo::screen({100, 50, 100, 100})};
        QCOMPARE(info.screenIndexAt(point), screen);
    }

    void flipIsItsOwnInverse()
    {
        const QRectF r(10, 20, 30, 40);
        QCOMPARE(ScreenInfo::flipped(r, 1000), QRectF(10, 940, 30, 40));
        QCOMPARE(ScreenInfo::flipped(ScreenInfo::flipped(r, 1000), 1000), r);
    }

    void declaredTopInset_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<qreal>("inset");
        QTest::newRow("every screen") << "32" << "HDMI-1" << 32.0;
        QTest::newRow("this screen") << "HDMI-1:37.5" << "HDMI-1" << 37.5;
        QTest::newRow("another screen") << "DP-2:32" << "HDMI-1" << 0.0;
        QTest::newRow("negative") << "-4" << "HDMI-1" << 0.0;
        QTest::newRow("not a number") << "tall" << "HDMI-1" << 0.0;
        QTest::newRow("infinite") << "inf" << "HDMI-1" << 0.0;
    }

    void declaredTopInset()
    {
        QFETCH(QString, value);
        QFETCH(QString, screen);
        QFETCH(qreal, inset);
        QCOMPARE(QtScreenInfo::declaredTopInset(value, screen), inset);
    }

    void settingsStoreSignalsRealChangesPerKey()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
        SettingsStore store(&settings);
        QSignalSpy spy(&store, &SettingsStore::valueChanged);
        store.setValue("canvasZoom", "79%");
        store.setValue("canvasZoom", "79%");
        store.setValue("other", true);
        store.remove("missing");
        store.remove("other");
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("canvasZoom"));
        QCOMPARE(store.stringValue("canvasZoom"), QStringLiteral("79%"));
        settings.sync();
        QSettings reread(dir.filePath("s.ini"), QSettings::IniFormat);
        SettingsStore again(&reread);
        QCOMPARE(again.stringValue("canvasZoom"), QStringLiteral("79%"));
        store.setValue("flag", true);
        settings.sync();
        QSettings reread2(dir.filePath("s.ini"), QSettings::IniFormat);
        QCOMPARE(SettingsStore(&reread2).boolValue("flag"), true);
    }

    void hubDeliversSynchronouslyByName()
    {
        NotificationHub hub;
        QObject receiver;
        QStringList got;
        hub.observe("A", &receiver, [&](const QVariant &v) { got << v.toString(); });
        hub.post("B", "no");
        hub.post("A", "yes");
        QCOMPARE(got, QStringList{"yes"});
    }
};

QTEST_GUILESS_MAIN(PlatformBasicsTest)
#include "tst_platformbasics.moc"
