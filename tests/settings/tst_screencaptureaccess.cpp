#include "platform/ScreenCaptureAccess.h"
#include "PermissionStoreFixture.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QTest>

// The screen-capture stand-in, run twice: against the real X server, where
// access is there exactly when a grab works, and on the offscreen platform,
// which has none.
class ScreenCaptureAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void realAccessAnswersOnALaterTurn()
    {
#ifdef VELMORAX_EXPECT_X11
        VELMORAX_REQUIRE_X11();
#endif
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        X11ScreenCaptureAccess access;
        QCOMPARE(access.preflight(), x11);
        QCOMPARE(access.request(), x11);
        std::optional<ScreenCaptureProbeOutcome> answered;
        QObject context;
        access.probe(&context, [&](ScreenCaptureProbeOutcome outcome) { answered = outcome; });
        QVERIFY(!answered); // never inside probe() itself
        QTRY_VERIFY(answered.has_value());
        if (x11) {
            QVERIFY(!answered->failed);
            QCOMPARE(answered->displayCount, int(QGuiApplication::screens().size()));
            QVERIFY(answered->displayCount >= 1);
        } else {
            QVERIFY(answered->failed);
        }
    }

    void probeDroppedWithItsContext()
    {
        X11ScreenCaptureAccess access;
        bool answered = false;
        auto context = std::make_unique<QObject>();
        access.probe(context.get(), [&](ScreenCaptureProbeOutcome) { answered = true; });
        context.reset();
        QTest::qWait(20);
        QVERIFY(!answered);
    }

    // The store on the real stand-in: the first refresh of a run still finds
    // it not ready; the probe makes it ready on a later turn under X, and
    // "Allow Screen Recording" without X.
    void storeOnTheRealAccess()
    {
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        X11ScreenCaptureAccess access;
        PermissionStoreFixture f;
        ScreenRecordingPermissionStore::Dependencies d;
        d.access = &access;
        d.scheduler = &f.scheduler;
        d.guide = &f.guide;
        d.launcher = &f.launcher;
        d.terminator = &f.terminator;
        d.info = &f.info;
        ScreenRecordingPermissionStore store(d);
        store.refresh();
        QVERIFY(!store.isReady());
        QVERIFY(store.isChecking());
        QTRY_VERIFY(!store.isChecking());
        QCOMPARE(store.isReady(), x11);
        QVERIFY(!store.needsRelaunch());
        QCOMPARE(store.statusTitle(), x11 ? QStringLiteral("Ready to capture") : QStringLiteral("Allow Screen Recording"));
        if (!x11) {
            QCOMPARE(store.status(), QStringLiteral("Turn on Velmorax in Screen Recording settings, then return here."));
            QVERIFY(store.isMonitoring());
        }
    }
};

QTEST_MAIN(ScreenCaptureAccessTest)
#include "tst_screencaptureaccess.moc"
