#include "platform/ScreenCaptureAccess.h"
#include "settings/ScreenRecordingPermissionStore.h"
#include "support/FakeScreenCaptureAccess.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

class ScreenCaptureAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void realAccessAnswersOnALaterTurn()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            X11ScreenCaptureAccess access;
            QVERIFY(!access.preflight()); // offscreen and other platforms have no access
            return;
        }
        X11ScreenCaptureAccess access;
        QVERIFY(access.preflight());
        QVERIFY(access.request());
        int answered = -1;
        QObject context;
        access.probe(&context, [&](int count) { answered = count; });
        QCOMPARE(answered, -1); // never inside probe() itself
        QTRY_VERIFY(answered >= 1);
    }

    void probeDroppedWithItsContext()
    {
        X11ScreenCaptureAccess access;
        bool answered = false;
        auto context = std::make_unique<QObject>();
        access.probe(context.get(), [&](int) { answered = true; });
        context.reset();
        QTest::qWait(20);
        QVERIFY(!answered);
    }

    void storeIsReadyOnlyAfterAProbeListedAScreen()
    {
        FakeScreenCaptureAccess access;
        access.preflightAnswer = true;
        ScreenRecordingPermissionStore store(&access);
        QVERIFY(!store.isReady());
        store.refresh();
        QVERIFY(!store.isReady()); // the first request of a run is still not ready
        QVERIFY(store.isChecking());
        access.completeProbe(1);
        QVERIFY(store.isReady());
        QVERIFY(!store.isChecking());

        // A later refresh whose preflight says no resets readiness at once.
        access.preflightAnswer = false;
        store.refresh();
        QVERIFY(!store.isReady());
        access.completeProbe(0);
        QVERIFY(!store.isReady());
    }

    void anOlderProbeAnsweringLateIsIgnored()
    {
        FakeScreenCaptureAccess access;
        access.preflightAnswer = true;
        ScreenRecordingPermissionStore store(&access);
        store.refresh();
        store.refresh();
        access.completeProbe(0, 1); // the newest: no screen
        access.completeProbe(2, 0); // the older one, late: ignored
        QVERIFY(!store.isReady());
    }
};

QTEST_MAIN(ScreenCaptureAccessTest)
#include "tst_screencaptureaccess.moc"
