/*
 * Tests the platform layer's small services against fakes so that time and screens stay under the
 * test's control. The schedulers are stepped by hand through ManualScheduler's runNextTurn and
 * advance, so every timer fires at a known moment; only QtScheduler needs the real event loop.
 * MemoryReleaser is driven through the same manual clock. FakeScreenInfo is given screen lists and
 * pointer positions that the screen lookups then resolve. The strut, inset, settings and
 * notification cases call their functions directly and compare the results.
 */
#include "support/FakeScreenInfo.h"
#include "support/ManualScheduler.h"

#include "platform/HeldScheduler.h"
#include "platform/MemoryReleaser.h"
#include "platform/NotificationHub.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "platform/ScreenStrut.h"
#include "platform/SettingsStore.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class PlatformBasicsTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected log is "turn" then "late". The cancelled 5 ms call and the guarded 10 ms call
    // must never run. The next-turn call must come before the 30 ms one.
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
        // Destroying the guard before the loop turns must drop its pending call, even though that
        // call is due before "late".
        guard.reset();
        QVERIFY(log.isEmpty()); // nothing runs before the loop turns
        // QTRY_COMPARE spins the event loop until the log matches or it times out, so this also
        // waits out the 30 ms delay.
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
        // runNextTurn returns how many next-turn calls it ran, and runs them in the order they
        // were queued.
        QCOMPARE(scheduler.runNextTurn(), 2);
        QCOMPARE(log, (QStringList{"0a", "0b"}));
        // At 120 the call due at 100 runs and schedules 50 more from its own due time.
        // pendingDelays reports that requested 50, not the 30 still left.
        scheduler.advance(120);
        QCOMPARE(log.last(), QStringLiteral("100"));
        QCOMPARE(scheduler.pendingDelays(), QList<int>{50});
        // Now at 149, one short of 150, so only the three earlier entries are logged.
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
        // While held, nothing reaches the inner scheduler, not even calls long overdue, as the
        // zero pending count shows.
        inner.advance(1000);
        QVERIFY(log.isEmpty());
        QCOMPARE(inner.pendingCount(), 0);

        // release forwards the held calls. A handle taken while held must still cancel its call
        // after the release.
        held.release();
        held.cancel(cancelledAfterRelease);
        // Only "first" and "second" run. One call was cancelled while held and the other lost its
        // guard, so both vanish at the release.
        inner.runNextTurn();
        QCOMPARE(log, (QStringList{"first", "second"}));
        // Delays count from the release.
        inner.advance(99);
        // The inner clock stood at 1000 at the release, so "late" is due at 1100. At 1099 it still
        // waits.
        QCOMPARE(log.size(), 2);
        inner.advance(1);
        QCOMPARE(log.last(), QStringLiteral("late"));
        // From then on everything goes straight through.
        const auto through = held.after(10, nullptr, [&] { log << "through"; });
        // After the release, a delay goes to the inner scheduler unchanged and at once.
        QCOMPARE(inner.pendingDelays(), QList<int>{10});
        held.cancel(through);
        held.nextTurn(nullptr, [&] { log << "now"; });
        // advance also runs queued next-turn calls. "through" was cancelled, so only "now" is
        // added.
        inner.advance(20);
        QCOMPARE(log, (QStringList{"first", "second", "late", "now"}));
    }

    void memoryGoesBackOnceABurstIsOver()
    {
        ManualScheduler scheduler;
        int releases = 0;
        // The callback stands in for the release itself, so the test can count how often it
        // happens.
        MemoryReleaser releaser(&scheduler, [&] { ++releases; });
        // Nothing happened: nothing is due, now or later.
        QCOMPARE(scheduler.pendingCount(), 0);
        // Each capture of a burst moves the release on; it comes once, after the last.
        for (int i = 0; i < 5; ++i) {
            releaser.noteActivity();
            // Each pass leaves the clock one short of the quiet period. The next noteActivity must
            // then restart the wait instead of letting the old one finish.
            scheduler.advance(MemoryReleaser::quietMs - 1);
        }
        QCOMPARE(releases, 0);
        // One more millisecond completes quietMs since the last activity, and the single release
        // follows.
        scheduler.advance(1);
        QCOMPARE(releases, 1);
        QCOMPARE(scheduler.pendingCount(), 0);
        // After the release nothing stays scheduled, so no second release comes without new
        // activity.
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

    // Monitors of different scales: Qt gives each the device origin and a
    // scaled size, so the device-independent frames leave gaps, and the
    // pointer's device-independent position is rounded. The device pixel
    // decides.
    void screenUnderDevicePointer_data()
    {
        QTest::addColumn<QList<ScreenDescription>>("screens");
        QTest::addColumn<QPoint>("device");
        QTest::addColumn<int>("screen");

        const auto a = [](QPoint at, qreal scale) {
            return FakeScreenInfo::monitor(QRect(at, QSize(1920, 1080)), scale, "A");
        };
        const auto b = [](QPoint at, qreal scale) {
            return FakeScreenInfo::monitor(QRect(at, QSize(1366, 768)), scale, "B");
        };
        // B starts at device x 1920 and is 1366 by 768 device pixels. So x 3285 and y 767 are its
        // last column and row, and y 768 at x 2600 lies under neither monitor.
        const QList<ScreenDescription> rightAt2 = {a({0, 0}, 1), b({1920, 0}, 2)};
        QTest::newRow("2x right: its last column") << rightAt2 << QPoint(3285, 400) << 1;
        QTest::newRow("2x right: its last row") << rightAt2 << QPoint(2600, 767) << 1;
        QTest::newRow("2x right: its bottom-right pixel") << rightAt2 << QPoint(3285, 767) << 1;
        QTest::newRow("2x right: its top-left pixel") << rightAt2 << QPoint(1920, 0) << 1;
        QTest::newRow("2x right: the other's last column") << rightAt2 << QPoint(1919, 400) << 0;
        QTest::newRow("2x right: the other's last row") << rightAt2 << QPoint(1000, 1079) << 0;
        QTest::newRow("2x right: below it") << rightAt2 << QPoint(2600, 768) << -1;

        // Here the 2x monitor is on the left, so A's first device column is 1366. The device
        // pixel, not the scaled frame, must put it on A.
        const QList<ScreenDescription> leftAt2 = {b({0, 0}, 2), a({1366, 0}, 1)};
        QTest::newRow("2x left: its last column") << leftAt2 << QPoint(1365, 300) << 0;
        QTest::newRow("2x left: its last row") << leftAt2 << QPoint(700, 767) << 0;
        QTest::newRow("2x left: the other's first column") << leftAt2 << QPoint(1366, 300) << 1;
        QTest::newRow("2x left: the other's last column") << leftAt2 << QPoint(3285, 1079) << 1;

        // Stacked vertically, B's last device row is 767 and A starts at row 768.
        const QList<ScreenDescription> aboveAt2 = {b({0, 0}, 2), a({0, 768}, 1)};
        QTest::newRow("2x above: its last row") << aboveAt2 << QPoint(600, 767) << 0;
        QTest::newRow("2x above: the other's top row") << aboveAt2 << QPoint(600, 768) << 1;

        const QList<ScreenDescription> bothAt1 = {a({0, 0}, 1), b({1920, 0}, 1)};
        QTest::newRow("both 1x: last column") << bothAt1 << QPoint(3285, 767) << 1;
        QTest::newRow("both 1x: the first's last column") << bothAt1 << QPoint(1919, 0) << 0;

        // 2880 by 1800 at 1.5 gives fractional scaled positions near the far corner, which
        // rounding could push outside the frame.
        const QList<ScreenDescription> oneAt15 = {FakeScreenInfo::monitor(QRect(0, 0, 2880, 1800), 1.5, "C")};
        QTest::newRow("1.5x: last pixel") << oneAt15 << QPoint(2879, 1799) << 0;
    }

    void screenUnderDevicePointer()
    {
        QFETCH(QList<ScreenDescription>, screens);
        QFETCH(QPoint, device);
        QFETCH(int, screen);
        FakeScreenInfo info;
        info.screenList = screens;
        // pointerLocation is filled in below only when some screen holds the device point. For the
        // "below it" row it stays at its default.
        info.devicePointerLocation = device;
        // Where Qt puts the pointer: its screen's frame origin plus the
        // scaled distance from the device origin, rounded.
        for (const ScreenDescription &d : screens) {
            if (d.nativeFrame.contains(device)) {
                // For device (3285,400) on B at 2x, the offset is (1365,400)/2 = (682.5,200).
                // toPoint then rounds 682.5 up to 683, one column past a 1366/2 = 683-wide frame.
                const QPointF offset = QPointF(device - d.nativeFrame.topLeft()) / d.devicePixelRatio;
                info.pointerLocation = QPointF((d.frame.topLeft() + offset).toPoint());
            }
        }
        QCOMPARE(info.screenIndexUnderPointer(), screen);
    }

    // The area a monitor leaves free of docks and bars where the window
    // manager publishes no work area: from the struts the docks set.
    void freeArea_data()
    {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QList<quint32>>("strut");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("free");

        // A 1920 x 1080 monitor and a 1366 x 768 one to its right, on a
        // 3286 x 1080 root window.
        const QRect a(0, 0, 1920, 1080);
        const QRect b(1920, 0, 1366, 768);
        // i3bar's own: 20 from the bottom, its range one past its last column.
        const QList<quint32> barOnA = {0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1920};
        const QList<quint32> barOnB = {0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 1920, 3286};
        QTest::newRow("a bar at the bottom") << a << barOnA << QRect(0, 1060, 1920, 20) << QRect(0, 0, 1920, 1060);
        QTest::newRow("a bar on a shorter monitor, measured from its edge")
            << b << barOnB << QRect(1920, 748, 1366, 20) << QRect(1920, 0, 1366, 748);
        // 332 is 1080 minus 748: the same bar given from the root window's bottom rather than B's.
        // Both forms must leave the same free area.
        QTest::newRow("a bar on a shorter monitor, measured from the root's edge")
            << b << QList<quint32>{0, 0, 0, 332, 0, 0, 0, 0, 0, 0, 1920, 3285} << QRect(1920, 748, 1366, 20)
            << QRect(1920, 0, 1366, 748);
        QTest::newRow("the other monitor's bar") << a << barOnB << QRect(1920, 748, 1366, 20) << a;
        // A top bar whose x range ends at 1920, B's first column, must not cut into B, because
        // that end is one past the bar's last column.
        QTest::newRow("a top bar whose range runs one past its monitor")
            << b << QList<quint32>{0, 0, 20, 0, 0, 0, 0, 0, 0, 1920, 0, 0} << QRect(0, 0, 1920, 20) << b;
        QTest::newRow("a dock on the left, whole edge")
            << a << QList<quint32>{48, 0, 0, 0} << QRect(0, 0, 48, 1080) << QRect(48, 0, 1872, 1080);
        // A right strut of 1400 from the root's right edge at 3286 starts at x 1886, so A keeps
        // 1886 columns.
        QTest::newRow("a dock on the right of the wider monitor")
            << a << QList<quint32>{0, 1400, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0} << QRect(1886, 0, 34, 1080)
            << QRect(0, 0, 1886, 1080);
        // With no window rectangle, the bottom strut of 30 alone gives the free height: 1080 - 30
        // = 1050.
        QTest::newRow("a window not known") << a << QList<quint32>{0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1919} << QRect()
                                            << QRect(0, 0, 1920, 1050);
        // A strut that would take the whole monitor is not applied; the monitor is returned whole.
        QTest::newRow("nothing left is ignored")
            << QRect(0, 0, 100, 100) << QList<quint32>{0, 0, 0, 100} << QRect(0, 0, 100, 100) << QRect(0, 0, 100, 100);
        // Three values fit neither strut length, so the list is dropped.
        QTest::newRow("not a strut") << a << QList<quint32>{0, 0, 20} << QRect(0, 0, 1920, 20) << a;
    }

    void freeArea()
    {
        QFETCH(QRect, monitor);
        QFETCH(QList<quint32>, strut);
        QFETCH(QRect, window);
        QFETCH(QRect, free);
        // The 3286 by 1080 root size is what root-relative strut widths are measured from.
        const QList<ScreenStrut> struts = ScreenStrut::fromProperty(strut, QSize(3286, 1080), window);
        QCOMPARE(ScreenStrut::freeArea(monitor, struts), free);
    }

    void flipIsItsOwnInverse()
    {
        const QRectF r(10, 20, 30, 40);
        // Flipping within height 1000 gives y' = 1000 - 20 - 40 = 940. Flipping again restores 20.
        QCOMPARE(ScreenInfo::flipped(r, 1000), QRectF(10, 940, 30, 40));
        QCOMPARE(ScreenInfo::flipped(ScreenInfo::flipped(r, 1000), 1000), r);
    }

    void declaredTopInset_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<qreal>("inset");
        // A bare number applies to every screen. "name:number" applies only to the named screen.
        // Negative, non-numeric and infinite values all yield 0.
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
        // Setting the same value again, and removing a missing key, emit nothing. The three
        // signals come from the first canvasZoom set and the set and removal of "other".
        store.setValue("canvasZoom", "79%");
        store.setValue("other", true);
        store.remove("missing");
        store.remove("other");
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("canvasZoom"));
        QCOMPARE(store.stringValue("canvasZoom"), QStringLiteral("79%"));
        // sync writes the file, so a fresh QSettings on the same path sees the values through a
        // new store.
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
        // post delivers before it returns, with no event loop turn, and only to observers of the
        // same name.
        hub.post("A", "yes");
        QCOMPARE(got, QStringList{"yes"});
    }
};

QTEST_GUILESS_MAIN(PlatformBasicsTest)
#include "tst_platformbasics.moc"
