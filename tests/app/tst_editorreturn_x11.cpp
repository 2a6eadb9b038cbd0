// Without a tray, the editor that a system capture hid comes back on the X
// server once the capture is over, whatever its end; with a tray it stays
// hidden. The capture runs on the capture store with a scripted screenshot
// program; the windows are real X windows.
#include "app/EditorCaptureReturn.h"
#include "capture/CaptureStoreFixture.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

class EditorReturnTest : public QObject
{
    Q_OBJECT

private slots:
    void editorComesBackAfterTheCapture_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("writesFile");
        QTest::addColumn<bool>("hasTray");
        QTest::addColumn<QString>("status");
        using O = SystemScreenshotTool::Result::Outcome;
        const QString cancelled = "Capture failed: The capture was cancelled or the screen could not be read.";
        QTest::newRow("capture taken") << int(O::exited) << 0 << true << false << "Captured area.";
        QTest::newRow("pick abandoned") << int(O::exited) << 1 << false << false << cancelled;
        QTest::newRow("capture failed") << int(O::failedToStart) << 0 << false << false
                                        << "Capture failed: No such file or directory";
        QTest::newRow("with a tray it stays hidden") << int(O::exited) << 0 << true << true << "Captured area.";
    }

    void editorComesBackAfterTheCapture()
    {
        VELMORAX_REQUIRE_X11();
        QFETCH(int, outcome);
        QFETCH(int, exitCode);
        QFETCH(bool, writesFile);
        QFETCH(bool, hasTray);
        QFETCH(QString, status);

        CaptureStoreFixture f;
        if (!writesFile)
            f.tool.image = QImage();
        f.tool.result.outcome = SystemScreenshotTool::Result::Outcome(outcome);
        f.tool.result.exitCode = exitCode;
        f.tool.result.errorString = QStringLiteral("No such file or directory");
        EditorCaptureReturn editorReturn(f.store.get(), [hasTray] { return hasTray; });
        f.onHide = [&] { editorReturn.hideForCapture(); };

        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.resize(400, 300);
        editorReturn.setEditor(&editor);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        f.store->capture(CaptureMode::area);
        // Hidden for the shot: unmapped on the server.
        QVERIFY(!editor.isVisible());
        QTRY_VERIFY(!editor.windowHandle()->isExposed());
        f.scheduler.advance(120);
        QTRY_COMPARE(f.store->status(), status);
        QVERIFY(!f.store->isCapturing());

        if (hasTray) {
            QTest::qWait(200);
            QVERIFY(!editor.isVisible());
            return;
        }
        QTRY_VERIFY(editor.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Brought back quietly: mapped with a user time of 0, which tells the
        // window manager not to give it the focus. Later showings take the
        // keyboard again.
        if (!QStandardPaths::findExecutable("xprop").isEmpty()) {
            QProcess xprop;
            xprop.start("xprop", {"-id", QString::number(editor.winId()), "_NET_WM_USER_TIME"});
            QVERIFY(xprop.waitForFinished(10000));
            QCOMPARE(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed(),
                     QStringLiteral("_NET_WM_USER_TIME(CARDINAL) = 0"));
        }
        QVERIFY(!editor.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!editor.windowHandle()->property("_q_showWithoutActivating").toBool());
    }

    // A capture that does not start (one is under way already) hides
    // nothing, so nothing comes back either: the editor stays as it was.
    void aRefusedCaptureLeavesTheEditorAlone()
    {
        VELMORAX_REQUIRE_X11();
        CaptureStoreFixture f;
        f.tool.holdUntilReleased = true;
        EditorCaptureReturn editorReturn(f.store.get(), [] { return false; });
        f.onHide = [&] { editorReturn.hideForCapture(); };
        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editorReturn.setEditor(&editor);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        f.store->capture(CaptureMode::area);
        f.scheduler.advance(120);
        QTRY_COMPARE(f.tool.callCount(), 1);
        // The user opens the editor during the pick, then asks again.
        editor.show();
        f.store->capture(CaptureMode::area);
        QCOMPARE(f.store->status(), QStringLiteral("Finish the current screenshot first."));
        QCOMPARE(f.hides, 1);
        QVERIFY(editor.isVisible());
        f.tool.release();
        QTRY_COMPARE(f.store->status(), QStringLiteral("Captured area."));
        QVERIFY(editor.isVisible());
    }
};

QTEST_MAIN(EditorReturnTest)
#include "tst_editorreturn_x11.moc"
