// The capture store on fakes: requests and their guard, the system capture's
// road and failures, acceptance and housekeeping, timers, simulated captures
// and automatic redaction.

#include "CaptureStoreFixture.h"

#include "model/EditorState.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

namespace {

// Lists only regular files, sorted by name, so a test can compare the result with an exact list;
// hidden work files are left out unless a caller passes QDir::Hidden itself.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each slot builds its own CaptureStoreFixture, so no store, scheduler or folder state carries
// from one test to the next; the scheduler's virtual clock is moved by hand with advance,
// runNextTurn and runAll.
class CaptureStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks the defaults a fresh store reports before any request: Ready status, a 5 second
    // timer, no capture, empty history and shelf, and the default inset colour.
    void newStore();
    void plannedModesOnlyTalk_data();
    void plannedModesOnlyTalk();
    void areaCaptureRoad();
    void fullScreenGrabsThePointersScreen();
    void grabsRunOnOneThreadOfTheirOwn();
    void fullScreenFallsBackToTheProgram_data();
    void fullScreenFallsBackToTheProgram();
    void fullScreenOfTheMonitorUnderTheDevicePointer_data();
    void fullScreenOfTheMonitorUnderTheDevicePointer();
    void failures_data();
    void failures();
    void guardRefusesASecondCapture();
    void windowsHiddenBeforeTheShot();
    void captureWaitsForTheClosingShelf();
    void deletedBeforeHousekeeping();
    void historyKeepsThirty();
    void quickActionImage_data();
    void quickActionImage();
    void staleQuickActionTaskRendersNothing();
    void newCaptureClearsAnnotations();
    void timerCountsDownThenCaptures_data();
    void timerCountsDownThenCaptures();
    void timerRefusesOtherLengths();
    void newTimerReplacesRunningOne();
    void timerHandOverRefusedWhileCapturing();
    void failureDuringCountdownKeepsCapturing();
    void isCapturing_data();
    void isCapturing();
    void simulatedCapture_data();
    void simulatedCapture();
    void simulatedCaptureFailure();
    void autoRedaction_data();
    void autoRedaction();
};

void CaptureStoreTest::newStore()
{
    CaptureStoreFixture f;
    CaptureStore &s = *f.store;
    QCOMPARE(s.status(), QStringLiteral("Ready"));
    QCOMPARE(s.timerDuration(), 5);
    QVERIFY(!s.isCapturing());
    QVERIFY(s.currentImage().isNull());
    QVERIFY(s.currentURL().isEmpty());
    QVERIFY(s.history().isEmpty());
    QVERIFY(s.clipboardHistory().isEmpty());
    QVERIFY(s.quickPreviewItems().isEmpty());
    QCOMPARE(s.currentInsetColor(), QColor(0x1A, 0x1C, 0x20));
    // timerDurations is static and gives the only lengths captureWithTimer accepts;
    // timerRefusesOtherLengths relies on the same three values.
    QCOMPARE(CaptureStore::timerDurations(), QList<int>({3, 5, 10}));
    // Construction touches no file.
    QVERIFY(QDir(f.cache.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void CaptureStoreTest::plannedModesOnlyTalk_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("status");
    QTest::newRow("scrolling") << int(CaptureMode::scrolling)
                               << "Scrolling capture is planned for the next pass. Use Area or Window for now.";
    QTest::newRow("ocr") << int(CaptureMode::ocr) << "OCR selection is planned. Captures stay local and on-device.";
    QTest::newRow("recording") << int(CaptureMode::recording)
                               << "Recording controls are designed in the app; capture stills are live.";
}

// Each planned mode only sets its status line: no preset is applied, no window is hidden, no sound
// is preloaded and nothing is scheduled, so the store stays idle.
void CaptureStoreTest::plannedModesOnlyTalk()
{
    QFETCH(int, mode);
    QFETCH(QString, status);
    CaptureStoreFixture f;
    int presets = 0;
    f.store->applyPresetBeforeCapture = [&](CaptureMode) { ++presets; };
    f.store->capture(CaptureMode(mode));
    QCOMPARE(f.store->status(), status);
    QCOMPARE(presets, 0);
    QCOMPARE(f.hides, 0);
    QCOMPARE(f.sound.preloads, 0);
    QVERIFY(!f.store->isCapturing());
    QCOMPARE(f.scheduler.pendingCount(), 0);
}

// Follows one area capture end to end: preset, hiding, the 120 ms wait, the system tool call,
// renaming of the work file, preview and sound on acceptance, and the image and history entry on
// the next turn.
void CaptureStoreTest::areaCaptureRoad()
{
    CaptureStoreFixture f;
    QList<CaptureMode> presets;
    f.store->applyPresetBeforeCapture = [&](CaptureMode m) { presets.append(m); };
    f.store->capture(CaptureMode::area);
    QCOMPARE(presets, QList<CaptureMode>({CaptureMode::area}));
    QCOMPARE(f.store->status(), QStringLiteral("Waiting for area capture..."));
    QVERIFY(f.store->isCapturing());
    QCOMPARE(f.hides, 1);
    // The sound gets ready while the capture is taken.
    QCOMPARE(f.sound.preloads, 1);
    QCOMPARE(f.sound.plays, 0);
    // The shot waits 120 ms after the windows were hidden.
    f.scheduler.advance(119);
    QCOMPARE(f.tool.callCount(), 0);
    f.scheduler.advance(1);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured area."));
    QCOMPARE(f.tool.calls.size(), 1);
    QCOMPARE(f.tool.calls.first().selection, SystemScreenshotTool::Selection::area);
    const QString file = f.captureFolder() + QStringLiteral("/Velmorax-Area-2025-03-07-09-05-02.png");
    // The program writes a hidden work file beside it, which takes the
    // capture's name once the picture in it was read whole.
    const QFileInfo work(f.tool.calls.first().outputPath);
    QCOMPARE(work.absolutePath(), f.captureFolder());
    QVERIFY(work.fileName().startsWith(QLatin1Char('.')));
    // Only the final file may remain, so the hidden work file must be gone after the rename;
    // QDir::Hidden is passed here so that a leftover work file would show up in the list.
    QCOMPARE(QDir(f.captureFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({QFileInfo(file).fileName()}));
    QVERIFY(!f.store->isCapturing());
    QCOMPARE(f.store->currentURL(), QUrl::fromLocalFile(file));
    // Preview and sound come with acceptance, before housekeeping.
    QCOMPARE(f.sound.plays, 1);
    QCOMPARE(f.panels.overlays.size(), 1);
    // The preview is scaled to 600 pixels wide with the aspect kept: 900 × 500 gives 600 × 500 ×
    // 600 / 900 ≈ 333.
    QCOMPARE(f.panels.overlays.first()->image.size(), QSize(600, 333));
    QCOMPARE(f.panels.overlays.first()->fileURL, QUrl::fromLocalFile(file));
    // Until housekeeping runs on the next turn, the store has accepted the file but has not yet
    // loaded it as the current image or added it to the history.
    QVERIFY(f.store->currentImage().isNull());
    QVERIFY(f.store->history().isEmpty());

    f.scheduler.runNextTurn();
    QCOMPARE(f.store->currentImage().pixelSize(), QSize(900, 500));
    QCOMPARE(f.store->currentImage().size(), QSizeF(900, 500));
    QCOMPARE(f.store->currentInsetColor(), QColor(40, 90, 160));
    QCOMPARE(f.store->history().size(), 1);
    QCOMPARE(f.store->history().first().title, QStringLiteral("Area 09:05"));
    QCOMPARE(f.store->history().first().mode, CaptureMode::area);
    // The history thumbnail is 320 wide with the aspect kept: 500 × 320 / 900 ≈ 177.8, rounded to
    // 178.
    QCOMPARE(f.store->history().first().thumbnail.size(), QSize(320, 178));
    QCOMPARE(f.captureChanges, 1);
    // Exactly two statuses, so housekeeping adds no status line of its own after "Captured area.".
    QCOMPARE(f.statuses, QStringList({"Waiting for area capture...", "Captured area."}));
    QVERIFY(f.attention.isEmpty());
}

// A second screen HDMI-2 spans x 1280 to 3200, and the pointer at (1500, 300) lies on it, so the
// in-process grabber is asked for that screen by name, with the cursor, and the system tool is
// never called.
void CaptureStoreTest::fullScreenGrabsThePointersScreen()
{
    CaptureStoreFixture f;
    f.screens.screenList.append(FakeScreenInfo::screen(QRectF(1280, 0, 1920, 1080), 0, 0, QStringLiteral("HDMI-2")));
    f.screens.pointerLocation = QPointF(1500, 300);
    QImage still(1920, 1080, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    f.grabber.image = still;
    f.store->capture(CaptureMode::fullscreen);
    QCOMPARE(f.store->status(), QStringLiteral("Waiting for full screen capture..."));
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured full screen."));
    QCOMPARE(f.grabber.requests, QStringList({"HDMI-2"}));
    QVERIFY(f.grabber.lastWithCursor);
    QCOMPARE(f.tool.callCount(), 0);
    const QString file = f.captureFolder() + QStringLiteral("/Velmorax-Full-Screen-2025-03-07-09-05-02.png");
    QCOMPARE(f.store->currentURL(), QUrl::fromLocalFile(file));
    // The saved PNG is read back and compared pixel for pixel with the grabbed still; it is
    // converted to RGB32 first because the file may load in another format.
    QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), still);
}

// Screens are grabbed on one thread kept for them, so the memory a capture
// frees is where the next one is grabbed (a pool's threads would each keep
// a freed screen in a heap of their own); never on the main thread.
void CaptureStoreTest::grabsRunOnOneThreadOfTheirOwn()
{
    // Two stores with three full-screen captures each give six grabs, and every one must land on
    // the same thread.
    QImage still(1920, 1080, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    QList<QThread *> threads;
    for (int store = 0; store < 2; ++store) {
        CaptureStoreFixture f;
        f.grabber.image = still;
        for (int capture = 1; capture <= 3; ++capture) {
            // The shared pool busy meanwhile changes nothing.
            QThreadPool::globalInstance()->start([] { QThread::msleep(20); });
            f.store->capture(CaptureMode::fullscreen);
            f.scheduler.advance(120);
            QTRY_VERIFY(!f.store->isCapturing());
            // The grabber records one thread per grab, so after the nth capture of this store it
            // holds exactly n entries.
            QCOMPARE(f.grabber.threads.size(), capture);
        }
        threads += f.grabber.threads;
    }
    QVERIFY(threads.first() != QThread::currentThread());
    // Turning the six thread pointers into a set gives one element only if every grab in both
    // stores ran on a single thread.
    QCOMPARE(QSet<QThread *>(threads.cbegin(), threads.cend()).size(), 1);
}

// The second screen DP-1 sits at device-independent (1280, 0, 1440, 900) at ratio 2, so its device
// geometry is (2560, 0, 2880, 1800); the main screen is expected at (0, 0, 1280, 800) in device
// pixels.
void CaptureStoreTest::fullScreenFallsBackToTheProgram_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("mainIndex");
    QTest::addColumn<QRect>("geometry");
    // The second screen at device-pixel ratio 2.
    QTest::newRow("pointer on the second screen") << QPointF(1400, 10) << 0 << QRect(2560, 0, 2880, 1800);
    // At (-50, -50) the pointer is on no screen, so mainIndex decides which screen the tool is
    // asked for; the next row makes DP-1 the main screen to show the choice follows that index.
    QTest::newRow("pointer nowhere: main screen") << QPointF(-50, -50) << 0 << QRect(0, 0, 1280, 800);
    QTest::newRow("pointer nowhere: other main") << QPointF(-50, -50) << 1 << QRect(2560, 0, 2880, 1800);
}

// The grabber is made to fail with "no access", so each full-screen capture falls back to the
// system tool in screen mode, and the geometry handed to the tool shows which screen was picked.
void CaptureStoreTest::fullScreenFallsBackToTheProgram()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, mainIndex);
    QFETCH(QRect, geometry);
    CaptureStoreFixture f;
    ScreenDescription second = FakeScreenInfo::screen(QRectF(1280, 0, 1440, 900), 0, 0, QStringLiteral("DP-1"));
    second.devicePixelRatio = 2;
    f.screens.screenList.append(second);
    f.screens.pointerLocation = pointer;
    f.screens.mainIndex = mainIndex;
    f.grabber.error = QStringLiteral("no access");
    f.store->capture(CaptureMode::fullscreen);
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured full screen."));
    QCOMPARE(f.tool.calls.size(), 1);
    QCOMPARE(f.tool.calls.first().selection, SystemScreenshotTool::Selection::screen);
    QCOMPARE(f.tool.calls.first().screenGeometry, geometry);
}

// Monitors of scales 1 and 2: the monitor whose device pixel the pointer is
// on is taken, whole, in device pixels (the device origin of a scaled
// monitor beside another is not its device-independent origin times 2).
void CaptureStoreTest::fullScreenOfTheMonitorUnderTheDevicePointer_data()
{
    QTest::addColumn<QList<ScreenDescription>>("screens");
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    const QList<ScreenDescription> rightAt2 = {FakeScreenInfo::monitor(QRect(0, 0, 1920, 1080), 1, "A"),
                                               FakeScreenInfo::monitor(QRect(1920, 0, 1366, 768), 2, "B")};
    const QList<ScreenDescription> leftAt2 = {FakeScreenInfo::monitor(QRect(0, 0, 1366, 768), 2, "B"),
                                              FakeScreenInfo::monitor(QRect(1366, 0, 1920, 1080), 1, "A")};
    // In rightAt2, B starts at device x 1920 and is 1366 wide, so its last column is 1920 + 1366 −
    // 1 = 3285; a pointer there must still pick B.
    QTest::newRow("2x on the right, its last column") << rightAt2 << QPoint(3285, 400) << "B" << QRect(1920, 0, 1366, 768);
    // Row 767 is the last of B's 768 device rows; x 2600 lies within B's columns 1920 to 3285.
    QTest::newRow("2x on the right, its last row") << rightAt2 << QPoint(2600, 767) << "B" << QRect(1920, 0, 1366, 768);
    // In leftAt2, B covers device columns 0 to 1365, so 1365 is its last column, just short of
    // where A begins at 1366.
    QTest::newRow("2x on the left, its last column") << leftAt2 << QPoint(1365, 300) << "B" << QRect(0, 0, 1366, 768);
    // A starts at 1366 and is 1920 × 1080, so (1366 + 1920 − 1, 1079) = (3285, 1079) is A's
    // bottom-right pixel.
    QTest::newRow("1x after a 2x, its last pixel") << leftAt2 << QPoint(3285, 1079) << "A" << QRect(1366, 0, 1920, 1080);
}

void CaptureStoreTest::fullScreenOfTheMonitorUnderTheDevicePointer()
{
    QFETCH(QList<ScreenDescription>, screens);
    QFETCH(QPoint, device);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    CaptureStoreFixture f;
    f.screens.screenList = screens;
    f.screens.devicePointerLocation = device;
    // Rounded, the device-independent pointer lies off every monitor.
    f.screens.pointerLocation = QPointF(-1, -1);
    // Makes the main screen the other monitor, so falling back to the main screen would pick the
    // wrong name and fail the test.
    f.screens.mainIndex = screens.first().name == name ? 1 : 0;
    f.grabber.error = QStringLiteral("no access");
    f.store->capture(CaptureMode::fullscreen);
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured full screen."));
    // Both paths must agree on the monitor: the grabber is asked for it first and, after it fails,
    // the tool gets the same monitor's device geometry.
    QCOMPARE(f.grabber.requests, QStringList{name});
    QCOMPARE(f.tool.calls.size(), 1);
    QCOMPARE(f.tool.calls.first().screenGeometry, geometry);
}

void CaptureStoreTest::failures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("writesFile");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("attention");
    using O = SystemScreenshotTool::Result::Outcome;
    // Being cancelled, exiting non-zero or crashing all give this message; only a zero exit with
    // no readable file gives the noImage message.
    const QString cancelled = "Capture failed: The capture was cancelled or the screen could not be read.";
    const QString noImage = "Capture failed: The screenshot file could not be read.";
    QTest::newRow("area abandoned") << int(CaptureMode::area) << int(O::exited) << 1 << false << cancelled << false;
    QTest::newRow("window abandoned") << int(CaptureMode::window) << int(O::exited) << 1 << false << cancelled << false;
    // A zero exit code with no image file is reported as unreadable and raises attention, whereas
    // the non-zero exits above are taken as abandoned and stay quiet.
    QTest::newRow("exit 0, no file") << int(CaptureMode::area) << int(O::exited) << 0 << false << noImage << true;
    QTest::newRow("program crashed") << int(CaptureMode::app) << int(O::crashed) << 0 << false << cancelled << false;
    // When the program cannot start, its own error string is appended to the status, here the
    // errorString set on the fake below.
    QTest::newRow("program missing") << int(CaptureMode::area) << int(O::failedToStart) << 0 << false
                                     << "Capture failed: No such file or directory" << true;
    // Unlike the abandoned area and window rows, a full-screen capture that ends in a non-zero
    // exit asks for attention.
    QTest::newRow("full screen refused") << int(CaptureMode::fullscreen) << int(O::exited) << 1 << false << cancelled
                                         << true;
}

void CaptureStoreTest::failures()
{
    QFETCH(int, mode);
    QFETCH(int, outcome);
    QFETCH(int, exitCode);
    QFETCH(bool, writesFile);
    QFETCH(QString, status);
    QFETCH(bool, attention);
    CaptureStoreFixture f;
    // The writesFile column is false in every row, so the fake tool never writes an image.
    if (!writesFile)
        f.tool.image = QImage();
    f.tool.result.outcome = SystemScreenshotTool::Result::Outcome(outcome);
    f.tool.result.exitCode = exitCode;
    f.tool.result.errorString = QStringLiteral("No such file or directory");
    // An earlier preview is hidden for the shot and comes back after the failure.
    f.store->simulateCapture();
    f.scheduler.runAll();
    QCOMPARE(f.panels.overlays.size(), 1);
    // The sound count is taken after the simulated capture, so the check below shows the failure
    // played nothing further.
    const int playsBefore = f.sound.plays;

    f.store->capture(CaptureMode(mode));
    QVERIFY(!f.panels.overlays.first()->visible);
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(), status);
    QVERIFY(!f.store->isCapturing());
    QCOMPARE(f.attention, attention ? QStringList({status}) : QStringList());
    QVERIFY(f.panels.overlays.first()->visible);
    QCOMPARE(f.panels.overlays.size(), 1);
    // No sound, no new preview and no history change on failure: acceptance never happened.
    QCOMPARE(f.sound.plays, playsBefore);
    QCOMPARE(f.store->history().size(), 1);
    // The file reserved for the shot is not left behind empty.
    QCOMPARE(filesIn(f.captureFolder()).size(), 1);
    // The next capture is not refused.
    f.tool.image = CaptureStoreFixture::toolImage();
    f.tool.result = {};
    f.store->capture(CaptureMode::area);
    QCOMPARE(f.store->status(), QStringLiteral("Waiting for area capture..."));
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured area."));
}

// Two refusal windows are covered: a request made from inside the hide callback, while the first
// capture is still preparing, and a request made while the held system tool is still running.
void CaptureStoreTest::guardRefusesASecondCapture()
{
    CaptureStoreFixture f;
    // holdUntilReleased keeps the fake tool's call open until release(), so the store stays in its
    // running state for as long as the test needs.
    f.tool.holdUntilReleased = true;
    // While preparing: a request made while the windows are being hidden.
    f.onHide = [&] {
        f.onHide = nullptr;
        f.store->capture(CaptureMode::window);
    };
    f.store->capture(CaptureMode::area);
    QCOMPARE(f.hides, 1);
    // The re-entrant window request only changes the status; hides stays 1, so it neither hid the
    // windows again nor started a second capture.
    QCOMPARE(f.statuses, QStringList({"Waiting for area capture...", "Finish the current screenshot first."}));
    f.scheduler.advance(120);
    QTRY_COMPARE(f.tool.callCount(), 1);
    // While running.
    f.store->capture(CaptureMode::fullscreen);
    QCOMPARE(f.store->status(), QStringLiteral("Finish the current screenshot first."));
    QCOMPARE(f.hides, 1);
    QVERIFY(f.store->isCapturing());
    f.tool.release();
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured area."));
    QCOMPARE(f.tool.callCount(), 1);
    // The refused full-screen request never reached the grabber, and the tool was called only for
    // the area capture.
    QVERIFY(f.grabber.requests.isEmpty());
}

void CaptureStoreTest::windowsHiddenBeforeTheShot()
{
    // Builds real top-level widgets of several kinds and titles, so the static hideOwnWindows can
    // be checked on live windows instead of on the fixture's hide counter.
    auto make = [](const QString &title, Qt::WindowFlags flags) {
        auto *w = new QWidget(nullptr, flags);
        w->setWindowTitle(title);
        w->resize(200, 100);
        w->show();
        return w;
    };
    std::unique_ptr<QWidget> editor(make(QStringLiteral("Velmorax Editor"), Qt::Window));
    std::unique_ptr<QWidget> named(make(QStringLiteral("Velmorax"), Qt::Tool | Qt::WindowStaysOnTopHint));
    std::unique_ptr<QWidget> preview(make(QStringLiteral("Velmorax Quick Capture"), Qt::Window));
    std::unique_ptr<QWidget> shelf(make(QStringLiteral("Velmorax Quick Capture Shelf"), Qt::Tool | Qt::WindowStaysOnTopHint));
    std::unique_ptr<QWidget> dialog(make(QStringLiteral("Save Velmorax"), Qt::Dialog));
    CaptureStore::hideOwnWindows();
    QVERIFY(!editor->isVisible());
    QVERIFY(!named->isVisible());
    // The quick capture preview and its shelf stay visible while the editor, the plain-titled tool
    // window and the dialog are hidden.
    QVERIFY(preview->isVisible());
    QVERIFY(shelf->isVisible());
    QVERIFY(!dialog->isVisible());
}

// The shelf's dismissal is held open, and the capture must wait in its preparing state until the
// shelf reports it has closed; the 120 ms shot delay only starts after that.
void CaptureStoreTest::captureWaitsForTheClosingShelf()
{
    CaptureStoreFixture f;
    f.screens.screenList.first().safeAreaTop = 32;
    f.store->simulateCapture();
    f.scheduler.runAll();
    QCOMPARE(f.panels.shelves.size(), 1);
    QCOMPARE(f.store->quickPreviewItems().size(), 1);
    FakeQuickShelf *shelf = f.panels.shelves.first();
    QCOMPARE(shelf->shows, 1);
    // holdDismiss makes the fake shelf record the dismissal without finishing it, so finishDismiss
    // below decides when the closing ends.
    shelf->holdDismiss = true;

    f.store->capture(CaptureMode::area);
    QCOMPARE(shelf->dismissals, 1);
    QVERIFY(f.store->isCapturing());
    // A whole second passes with the shelf still closing and the tool is not called, so the wait
    // is for the shelf and not for a fixed time.
    f.scheduler.advance(1000);
    QCOMPARE(f.tool.callCount(), 0);
    // Still preparing: a second request is refused.
    f.store->capture(CaptureMode::window);
    QCOMPARE(f.store->status(), QStringLiteral("Finish the current screenshot first."));

    // The shelf finishes closing late; its items are kept for the next shelf.
    shelf->finishDismiss();
    QCOMPARE(f.store->quickPreviewItems().size(), 1);
    // The 120 ms delay is counted from finishDismiss: 119 ms is not enough and the 120th ms starts
    // the tool.
    f.scheduler.advance(119);
    QCOMPARE(f.tool.callCount(), 0);
    f.scheduler.advance(1);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured area."));
    QCOMPARE(f.tool.callCount(), 1);
    // The new capture opens a new shelf, newest first, the kept item after it.
    QTRY_COMPARE(f.panels.shelves.size(), 2);
    QCOMPARE(f.store->quickPreviewItems().size(), 2);
    // The newest capture heads the new shelf, and the item kept from the closed shelf follows it,
    // making two items.
    QCOMPARE(f.store->quickPreviewItems().first().fileURL, f.store->currentURL());
}

void CaptureStoreTest::deletedBeforeHousekeeping()
{
    CaptureStoreFixture f;
    f.screens.screenList.first().safeAreaTop = 32;
    f.store->simulateCapture();
    f.scheduler.runAll();
    const QUrl first = f.store->currentURL();
    // The second capture is not followed by runAll, so its housekeeping is still pending when it
    // is deleted.
    f.store->simulateCapture();
    const QUrl second = f.store->currentURL();
    QCOMPARE(f.store->quickPreviewItems().size(), 2);
    // Deleted from the shelf before its housekeeping ran.
    f.panels.shelves.first()->callbacks.onDelete(f.store->quickPreviewItems().first().id);
    QCOMPARE(f.store->status(), QStringLiteral("Deleted screenshot."));
    QVERIFY(!QFileInfo::exists(second.toLocalFile()));
    f.scheduler.runAll();
    QCOMPARE(f.store->history().size(), 1);
    // Once the pending housekeeping runs, it does not add the deleted capture: the history holds
    // only the first one.
    QVERIFY(f.store->history().first().url != second);
    // The editor went back to the newest capture that remains.
    QCOMPARE(f.store->currentURL(), first);
    // The current image is reloaded from the first capture's file at the simulated size of 1440 ×
    // 920.
    QCOMPARE(f.store->currentImage().pixelSize(), QSize(1440, 920));
    QCOMPARE(f.store->quickPreviewItems().size(), 1);
}

void CaptureStoreTest::historyKeepsThirty()
{
    CaptureStoreFixture f;
    QList<QUrl> urls;
    // Each simulated capture is followed by runAll, so its housekeeping adds it to the history
    // before the next one; prepending keeps urls newest first, the order the history uses.
    for (int i = 0; i < 31; ++i) {
        f.store->simulateCapture();
        urls.prepend(f.store->currentURL());
        f.scheduler.runAll();
    }
    QCOMPARE(f.store->history().size(), 30);
    QList<QUrl> kept;
    for (const CaptureItem &item : f.store->history())
        kept.append(item.url);
    // After 31 captures, only the 30 newest remain and the oldest is dropped from the end.
    QCOMPARE(kept, urls.mid(0, 30));
    // Thirty-one files in the same second, none overwritten.
    QCOMPARE(QSet<QUrl>(urls.begin(), urls.end()).size(), 31);
    // All 31 captures share one time stamp, yet there are 31 distinct URLs and 31 files, so each
    // file name is made unique and no file is overwritten; dropping a history entry leaves its
    // file on disk.
    QCOMPARE(filesIn(f.captureFolder()).size(), 31);
}

// hook 0 leaves the render callback unset, 1 returns an empty Picture, 2 returns the current
// capture itself and 3 returns a separate 40 × 30 image; only the last is written to the quick
// action folder.
void CaptureStoreTest::quickActionImage_data()
{
    QTest::addColumn<int>("hook");
    QTest::addColumn<bool>("stored");
    QTest::newRow("hook unset") << 0 << false;
    QTest::newRow("no image") << 1 << false;
    QTest::newRow("the capture itself") << 2 << false;
    QTest::newRow("a rendered composition") << 3 << true;
}

void CaptureStoreTest::quickActionImage()
{
    QFETCH(int, hook);
    QFETCH(bool, stored);
    CaptureStoreFixture f;
    int renders = 0;
    QImage composed(40, 30, QImage::Format_RGB32);
    composed.fill(Qt::red);
    if (hook > 0) {
        f.store->renderedQuickCaptureImage = [&, hook] {
            ++renders;
            if (hook == 1)
                return Picture();
            if (hook == 2)
                return f.store->currentImage();
            return Picture(composed);
        };
    }
    f.store->simulateCapture();
    QCOMPARE(f.sound.plays, 1);
    QCOMPARE(f.panels.overlays.size(), 1);
    // The quick action render is due 120 ms after the housekeeping turn: not at 119 ms, once at
    // 120 ms, and not at all when no hook is set.
    f.scheduler.runNextTurn();
    f.scheduler.advance(119);
    QCOMPARE(renders, 0);
    f.scheduler.advance(1);
    QCOMPARE(renders, hook > 0 ? 1 : 0);
    if (stored) {
        QTRY_COMPARE(filesIn(f.quickActionFolder()).size(), 1);
        const QString file = f.quickActionFolder() + "/" + filesIn(f.quickActionFolder()).first();
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("Velmorax-Quick-2025-03-07-09-05-02.png"));
        QTRY_COMPARE(QImage(file).size(), QSize(40, 30));
    } else {
        // The file would be written off the main thread, so a short wait gives a write the chance
        // to appear before the folder is checked for emptiness.
        QTest::qWait(50);
        QVERIFY(filesIn(f.quickActionFolder()).isEmpty());
    }
}

// The first capture's render task is still 60 ms from due when a second capture becomes current,
// and only one render must happen, for the second capture's URL.
void CaptureStoreTest::staleQuickActionTaskRendersNothing()
{
    CaptureStoreFixture f;
    QList<QUrl> renderedFor;
    f.store->renderedQuickCaptureImage = [&] {
        renderedFor.append(f.store->currentURL());
        QImage composed(20, 20, QImage::Format_RGB32);
        composed.fill(Qt::blue);
        return Picture(composed);
    };
    f.store->simulateCapture();
    f.scheduler.runNextTurn();
    f.scheduler.advance(60);
    // A second capture becomes current before the first one's task is due.
    f.store->simulateCapture();
    const QUrl second = f.store->currentURL();
    f.scheduler.runNextTurn();
    f.scheduler.runAll();
    // The render callback logs the current URL, so a single entry equal to the second URL shows
    // the first task rendered nothing.
    QCOMPARE(renderedFor, QList<QUrl>({second}));
    QTRY_COMPARE(filesIn(f.quickActionFolder()).size(), 1);
}

void CaptureStoreTest::newCaptureClearsAnnotations()
{
    CaptureStoreFixture f;
    EditorState editor(nullptr);
    // The store's newCaptureWillBecomeCurrent is wired to clearAnnotations the same way a caller
    // would wire it, so the test sees when that signal fires in the capture steps.
    QObject::connect(f.store.get(), &CaptureStore::newCaptureWillBecomeCurrent, &editor, &EditorState::clearAnnotations);
    f.store->simulateCapture();
    f.scheduler.runAll();
    editor.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.3, 0.3), std::nullopt, nullptr);
    QCOMPARE(editor.annotations().size(), 1);
    // A crop keeps them (the canvas decides); a new capture clears them when
    // it becomes current, not before.
    f.store->cropCurrentImage(QRectF(0, 0, 0.5, 0.5));
    QCOMPARE(f.store->status(), QStringLiteral("Cropped screenshot."));
    QCOMPARE(editor.annotations().size(), 1);
    f.store->simulateCapture();
    // Right after simulateCapture, the annotation is still there: the signal fires on the
    // housekeeping turn, when the new capture becomes current.
    QCOMPARE(editor.annotations().size(), 1);
    f.scheduler.runNextTurn();
    QVERIFY(editor.annotations().isEmpty());
    // Two capture changes, one per simulated capture; the crop in between does not count as one.
    QCOMPARE(f.captureChanges, 2);
}

void CaptureStoreTest::timerCountsDownThenCaptures_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fromDuration");
    QTest::newRow("3") << 3 << false;
    QTest::newRow("5 from timerDuration") << 5 << true;
    QTest::newRow("10") << 10 << false;
}

// Traced for length 3: ticks at 0, 1000 and 2000 ms show 3, 2 and 1; the badge closes at 3000,
// windows hide at 3180, and the shot is taken at 3300. Either way of starting applies the timer
// preset once.
void CaptureStoreTest::timerCountsDownThenCaptures()
{
    QFETCH(int, length);
    QFETCH(bool, fromDuration);
    CaptureStoreFixture f;
    QImage still(1280, 800, QImage::Format_RGB32);
    still.fill(Qt::gray);
    f.grabber.image = still;
    QList<CaptureMode> presets;
    f.store->applyPresetBeforeCapture = [&](CaptureMode m) { presets.append(m); };
    if (fromDuration)
        f.store->capture(CaptureMode::timer);
    else
        f.store->captureWithTimer(length);
    QCOMPARE(presets, QList<CaptureMode>({CaptureMode::timer}));
    QCOMPARE(f.store->timerDuration(), length);
    QVERIFY(f.store->isCapturing());
    QCOMPARE(f.panels.badges.size(), 1);
    QPointer<FakeCountdownBadge> badge = f.panels.badges.first();
    QCOMPARE(badge->initialCount, length);
    QVERIFY(badge->shown);

    // The first status gives the full length in seconds, and then each tick adds its own countdown
    // status.
    QStringList expected{QStringLiteral("Timer capture starts in %1 seconds...").arg(length)};
    for (int count = length; count >= 1; --count)
        expected.append(QStringLiteral("Timer capture starts in %1...").arg(count));
    // One tick per second, the first on the next turn.
    for (int tick = 0; tick < length; ++tick) {
        // The first tick comes on the next turn with no time passing; each later tick comes 1000
        // ms after the one before.
        f.scheduler.advance(tick == 0 ? 0 : 1000);
        QCOMPARE(badge->counts.size(), tick + 1);
        QCOMPARE(badge->counts.last(), length - tick);
    }
    QCOMPARE(f.statuses, expected);
    f.scheduler.advance(999);
    QVERIFY(!badge->closed);
    f.scheduler.advance(1);
    QVERIFY(badge->closed);
    // The windows are hidden 180 ms after the badge closes, checked at 179 and then at 180 ms.
    f.scheduler.advance(179);
    QCOMPARE(f.hides, 0);
    f.scheduler.advance(1);
    QCOMPARE(f.hides, 1);
    QCOMPARE(f.store->status(), QStringLiteral("Waiting for timer capture..."));
    QVERIFY(f.store->isCapturing());
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured timer."));
    QVERIFY(!f.store->isCapturing());
    // FAKE-1 is the fixture's default screen; with no pointer set up here, the timer capture grabs
    // it.
    QCOMPARE(f.grabber.requests, QStringList({"FAKE-1"}));
    // The closed badge was let go.
    QTRY_VERIFY(badge.isNull());
    QCOMPARE(presets.size(), 1);
}

void CaptureStoreTest::timerRefusesOtherLengths()
{
    CaptureStoreFixture f;
    f.store->captureWithTimer(3);
    f.scheduler.runNextTurn();
    // The panel log is saved once the first countdown is running, so the refused requests can be
    // shown to open or close no panel.
    const QStringList before = f.panels.log;
    for (int length : {4, 0, -3, 11}) {
        f.store->captureWithTimer(length);
        QCOMPARE(f.store->status(), QStringLiteral("Choose a 3, 5, or 10 second timer."));
    }
    // setTimerDuration takes 7 and timerDuration reports it, but starting a timer capture with it
    // is refused with the same message.
    f.store->setTimerDuration(7);
    f.store->capture(CaptureMode::timer);
    QCOMPARE(f.store->status(), QStringLiteral("Choose a 3, 5, or 10 second timer."));
    QCOMPARE(f.store->timerDuration(), 7);
    QCOMPARE(f.panels.log, before);
    QVERIFY(f.store->isCapturing());
    // The running countdown goes on.
    f.scheduler.advance(1000);
    // One second after the first tick, the running 3 second countdown shows 2, so the refused
    // requests did not reset it.
    QCOMPARE(f.store->status(), QStringLiteral("Timer capture starts in 2..."));
}

void CaptureStoreTest::newTimerReplacesRunningOne()
{
    CaptureStoreFixture f;
    int presets = 0;
    f.store->applyPresetBeforeCapture = [&](CaptureMode) { ++presets; };
    // The 10 second timer runs for 2000 ms before a 5 second timer replaces it; the old badge is
    // closed or deleted, and the preset is applied once for each request.
    f.store->captureWithTimer(10);
    f.scheduler.advance(0);
    f.scheduler.advance(2000);
    QPointer<FakeCountdownBadge> first = f.panels.badges.first();
    f.store->captureWithTimer(5);
    QVERIFY(first.isNull() || first->closed);
    QCOMPARE(f.panels.badges.size(), 2);
    QCOMPARE(f.panels.badges.last()->initialCount, 5);
    QCOMPARE(f.store->timerDuration(), 5);
    QCOMPARE(presets, 2);
    // The new timer hides the windows at 5180 ms after it started, which is 5000 plus 180.
    f.scheduler.advance(5179);
    QCOMPARE(f.hides, 0);
    f.scheduler.advance(1);
    QCOMPARE(f.hides, 1);
    // Advancing well past the point where the old 10 second timer would have fired leaves hides at
    // 1, so the replaced countdown never fires.
    f.scheduler.advance(20000);
    QCOMPARE(f.hides, 1);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured timer."));
    QCOMPARE(f.grabber.requests.size(), 1);
    QCOMPARE(f.tool.callCount(), 1);
}

void CaptureStoreTest::timerHandOverRefusedWhileCapturing()
{
    CaptureStoreFixture f;
    f.tool.holdUntilReleased = true;
    f.store->capture(CaptureMode::area);
    f.scheduler.advance(120);
    QTRY_COMPARE(f.tool.callCount(), 1);
    f.store->captureWithTimer(3);
    // 3180 ms is when the 3 second countdown would hide the windows; with the tool still held,
    // that hand-over is refused with the guard's message.
    f.scheduler.advance(3180);
    QCOMPARE(f.store->status(), QStringLiteral("Finish the current screenshot first."));
    QVERIFY(f.store->isCapturing());
    f.tool.release();
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured area."));
    QVERIFY(!f.store->isCapturing());
    // Only the area capture reached the tool; the refused timer capture did not start later on its
    // own.
    QCOMPARE(f.tool.callCount(), 1);
}

void CaptureStoreTest::failureDuringCountdownKeepsCapturing()
{
    CaptureStoreFixture f;
    f.tool.image = QImage();
    f.tool.result.exitCode = 1;
    // The tool is set to fail, and an area capture is started 0 ms into a 3 second countdown; its
    // shot at 120 ms fails while the countdown keeps running.
    f.store->captureWithTimer(3);
    f.scheduler.advance(0);
    f.store->capture(CaptureMode::area);
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(),
                 QStringLiteral("Capture failed: The capture was cancelled or the screen could not be read."));
    // The countdown still counts.
    QVERIFY(f.store->isCapturing());
    // After the failure at 120 ms, 1880 more ms give t = 2000, when the third tick shows 1.
    f.scheduler.advance(1880); // t = 2000
    QCOMPARE(f.store->status(), QStringLiteral("Timer capture starts in 1..."));
    QVERIFY(f.store->isCapturing());
    f.grabber.image = CaptureStoreFixture::toolImage();
    // 1180 ms bring t to 3180, when the windows are hidden; 120 ms more take the timer shot with
    // the grabber, now given an image.
    f.scheduler.advance(1180);
    f.scheduler.advance(120);
    QTRY_COMPARE(f.store->status(), QStringLiteral("Captured timer."));
    QVERIFY(!f.store->isCapturing());
}

void CaptureStoreTest::isCapturing_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("afterSimulated");
    QTest::newRow("idle") << "idle" << false;
    QTest::newRow("during a countdown") << "countdown" << true;
    QTest::newRow("during a system capture") << "running" << true;
    QTest::newRow("while preparing") << "preparing" << true;
}

// A simulated capture accepted while something else is under way must not clear isCapturing,
// either at once or after its housekeeping turn; only the end of the real work clears it.
void CaptureStoreTest::isCapturing()
{
    QFETCH(QString, scenario);
    QFETCH(bool, afterSimulated);
    CaptureStoreFixture f;
    f.tool.holdUntilReleased = scenario == "running";
    if (scenario == "countdown") {
        f.store->captureWithTimer(3);
        f.scheduler.advance(0);
    } else if (scenario == "running") {
        f.store->capture(CaptureMode::area);
        f.scheduler.advance(120);
        QTRY_COMPARE(f.tool.callCount(), 1);
    }
    if (scenario == "preparing") {
        // A simulated capture accepted while the windows are being hidden.
        f.onHide = [&] { f.store->simulateCapture(); };
        f.store->capture(CaptureMode::area);
    } else {
        f.store->simulateCapture();
    }
    QCOMPARE(f.store->isCapturing(), afterSimulated);
    f.scheduler.runNextTurn();
    QCOMPARE(f.store->isCapturing(), afterSimulated);
    // Once what was under way ends, the flag clears.
    f.tool.release();
    // 4000 ms cover a 3 second countdown with its 180 ms hide and 120 ms shot; release() lets a
    // held tool call finish.
    f.scheduler.advance(4000);
    QTRY_VERIFY(!f.store->isCapturing());
    if (scenario != "idle")
        QVERIFY(f.store->status().startsWith(QStringLiteral("Captured ")));
}

void CaptureStoreTest::simulatedCapture_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("file");
    QTest::newRow("area") << int(CaptureMode::area) << "Simulated area capture for local testing."
                          << "Velmorax-Area-2025-03-07-09-05-02.png";
    QTest::newRow("timer") << int(CaptureMode::timer) << "Simulated timer capture for local testing."
                           << "Velmorax-Timer-2025-03-07-09-05-02.png";
    QTest::newRow("full screen") << int(CaptureMode::fullscreen) << "Simulated full screen capture for local testing."
                                 << "Velmorax-Full-Screen-2025-03-07-09-05-02.png";
}

// Simulated captures write a real 1440 × 920 PNG named after their mode, play the sound and show a
// preview at once, with no countdown badge and no windows hidden, even for the timer mode.
void CaptureStoreTest::simulatedCapture()
{
    QFETCH(int, mode);
    QFETCH(QString, status);
    QFETCH(QString, file);
    CaptureStoreFixture f;
    QList<CaptureMode> presets;
    f.store->applyPresetBeforeCapture = [&](CaptureMode m) { presets.append(m); };
    f.store->simulateCapture(CaptureMode(mode));
    QCOMPARE(presets, QList<CaptureMode>({CaptureMode(mode)}));
    // Two statuses: the usual "Captured" line first, then the simulated note, which is also the
    // status left after housekeeping.
    QCOMPARE(f.statuses, QStringList({"Captured " + rawValue(CaptureMode(mode)).toLower() + ".", status}));
    QCOMPARE(f.panels.badges.size(), 0);
    QCOMPARE(f.hides, 0);
    QCOMPARE(f.sound.plays, 1);
    QCOMPARE(filesIn(f.captureFolder()), QStringList({file}));
    QImageReader reader(f.captureFolder() + "/" + file);
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size(), QSize(1440, 920));
    // 600 wide with the aspect kept: 600 × 920 / 1440 ≈ 383.3, giving 383.
    QCOMPARE(f.panels.overlays.first()->image.size(), QSize(600, 383));
    f.scheduler.runAll();
    QCOMPARE(f.store->status(), status);
    QCOMPARE(f.store->currentImage().size(), QSizeF(1440, 920));
    QCOMPARE(f.store->history().first().title, rawValue(CaptureMode(mode)) + " 09:05");
}

// A plain file created at the capture folder's path stops the store from writing there, so the
// simulated capture fails before acceptance.
void CaptureStoreTest::simulatedCaptureFailure()
{
    CaptureStoreFixture f;
    QFile blocker(f.captureFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.store->simulateCapture();
    QVERIFY(f.store->status().startsWith(QStringLiteral("Simulated capture failed: ")));
    // The failure status is the one attention request; there is no sound, no preview, no history
    // entry and no current URL.
    QCOMPARE(f.attention, QStringList({f.store->status()}));
    QCOMPARE(f.sound.plays, 0);
    QVERIFY(f.panels.overlays.isEmpty());
    f.scheduler.runAll();
    QVERIFY(f.store->history().isEmpty());
    QVERIFY(f.store->currentURL().isEmpty());
}

void CaptureStoreTest::autoRedaction_data()
{
    // Each row either gives the outcome the redaction hook reports or, at -1, installs no hook;
    // shown says whether the preview and sound follow.
    QTest::addColumn<int>("outcome"); // -1: no redaction hook
    QTest::addColumn<bool>("shown");
    QTest::newRow("none found") << int(SmartRedactionOutcome::Kind::noneFound) << true;
    QTest::newRow("added") << int(SmartRedactionOutcome::Kind::added) << true;
    QTest::newRow("failed") << int(SmartRedactionOutcome::Kind::failed) << false;
    QTest::newRow("no redaction available") << -1 << false;
}

// With auto redaction on, the preview and sound wait for the redaction: housekeeping runs on the
// next turn, then the hook receives the editor state, the current picture and a completion
// callback that the test calls itself.
void CaptureStoreTest::autoRedaction()
{
    QFETCH(int, outcome);
    QFETCH(bool, shown);
    CaptureStoreFixture f;
    EditorState editor(nullptr);
    f.store->shouldAutoRedactCapturedImage = [] { return true; };
    f.store->autoRedactEditorState = [&] { return &editor; };
    QImage redacted(1440, 920, QImage::Format_RGB32);
    redacted.fill(Qt::black);
    f.store->renderedQuickCaptureImage = [&] { return Picture(redacted); };
    std::function<void(const SmartRedactionOutcome &)> finish;
    Picture redactedImage;
    if (outcome >= 0) {
        f.store->applySmartRedactions = [&](EditorState *state, const Picture &image,
                                            std::function<void(const SmartRedactionOutcome &)> done) {
            QCOMPARE(state, &editor);
            redactedImage = image;
            finish = std::move(done);
        };
    }
    f.store->simulateCapture();
    // No preview and no sound before the redaction has run.
    QCOMPARE(f.sound.plays, 0);
    QVERIFY(f.panels.overlays.isEmpty());
    // Housekeeping, then the redaction run, on later turns.
    f.scheduler.runNextTurn();
    QVERIFY(f.statuses.contains(QStringLiteral("Checking capture for sensitive text...")));
    if (outcome >= 0) {
        QVERIFY(finish);
        // isSameObject shows the hook receives the store's current picture itself, not a copy.
        QVERIFY(redactedImage.isSameObject(f.store->currentImage()));
        SmartRedactionOutcome result;
        result.kind = SmartRedactionOutcome::Kind(outcome);
        if (result.kind == SmartRedactionOutcome::Kind::failed)
            f.store->setStatus(QStringLiteral("Auto pixelate failed: recognition broke."));
        finish(result);
    }
    QCOMPARE(f.sound.plays, shown ? 1 : 0);
    QCOMPARE(f.panels.overlays.size(), shown ? 1 : 0);
    // The capture stays current and in the history either way.
    QCOMPARE(f.store->history().size(), 1);
    QVERIFY(!f.store->currentImage().isNull());
    if (shown) {
        // The preview comes from the rendered, redacted image: black at (10, 10) and 680 wide with
        // the aspect kept, 680 × 920 / 1440 ≈ 434.4, giving 434.
        QCOMPARE(f.panels.overlays.first()->image.size(), QSize(680, 434));
        QCOMPARE(f.panels.overlays.first()->image.pixelColor(10, 10), QColor(Qt::black));
        QTRY_COMPARE(filesIn(f.quickActionFolder()).size(), 1);
        QVERIFY(f.attention.isEmpty());
    } else {
        // With a failed run or no hook, the status starts with "Auto pixelate failed: ", it is the
        // one attention request, and no quick action file is written.
        QVERIFY(f.store->status().startsWith(QStringLiteral("Auto pixelate failed: ")));
        QCOMPARE(f.attention, QStringList({f.store->status()}));
        QTest::qWait(50);
        QVERIFY(filesIn(f.quickActionFolder()).isEmpty());
    }
}

QTEST_MAIN(CaptureStoreTest)
#include "tst_capture_store.moc"
