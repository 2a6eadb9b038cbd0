/*
 * Exercises CaptureStore's history actions against fakes for the scheduler, screens, panels,
 * clock, pasteboard and text recogniser. Those actions are restoring and copying captures, shelf
 * entries and clipboard-history items, removing entries, and smart redaction. Each test builds a
 * fresh Fixture, takes captures through simulateCapture plus a scheduler advance, and then calls
 * one store action. It reads results back from the store's status text, current URL and image, the
 * pasteboard's write count and content, the editor's annotations and the fake panels' overlays.
 * Recognition runs stay pending until the test calls finish or finishOne, so a test can check
 * state both before and after a run ends.
 */
#include "support/FakeCapturePanels.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeTextRecognizer.h"
#include "support/ManualScheduler.h"

#include "capture/CaptureFiles.h"
#include "capture/CaptureStore.h"
#include "model/EditorState.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A store on fakes with a clipboard and a recogniser; the screen has a notch,
// so every capture also becomes a shelf entry.
struct Fixture
{
    // The clock is pinned to one fixed UTC instant, so anything the store derives from the time is
    // the same on every run.
    Fixture()
        : clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC())
    {
        // A single 1280x800 screen. The automatic-redaction tests later overwrite safeAreaTop on
        // this first entry, so it has to stay first in the list.
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, 32, QStringLiteral("FAKE-1"))};
        // The pointer sits inside the only screen's bounds.
        screens.pointerLocation = QPointF(100, 100);
        // Services carries raw pointers to fakes owned by this Fixture. The store member is
        // declared after all of them, so it is destroyed before any object it points at.
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.clock = &clock;
        services.cacheRoot = cache.path();
        // An empty callable, so the store can invoke it without any effect.
        services.hideWindows = [] {};
        services.pasteboard = &pasteboard;
        store = std::make_unique<CaptureStore>(services);
        // Recognition requests go to the fake and stay pending until a test calls finish or
        // finishOne.
        store->setTextRecognizer(&recognizer);
        // Wired as the application wires the editor.
        QObject::connect(store.get(), &CaptureStore::newCaptureWillBecomeCurrent, &editor,
                         &EditorState::clearAnnotations);
        // Collects every status the store flags as needing attention. automaticRoad expects
        // exactly the failure status here when a run fails, and nothing otherwise.
        QObject::connect(store.get(), &CaptureStore::captureFailureNeedsAttention,
                         [this](const QString &status) { attention << status; });
    }

    // A simulated capture, accepted and housekept.
    void capture(CaptureMode mode = CaptureMode::area)
    {
        store->simulateCapture(mode);
        // The manual scheduler runs nothing by itself. Advancing it by 500 lets the deferred steps
        // queued by simulateCapture complete before the test inspects history or the shelf.
        scheduler.advance(500);
    }

    // Declared first, so it is destroyed last, after the store has finished with the capture files
    // under it; the directory is then removed.
    QTemporaryDir cache;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    FakeCapturePanels panels;
    ManualClock clock;
    FakePasteboard pasteboard;
    FakeTextRecognizer recognizer;
    // The editor has no parent and lives as long as the fixture, past the store.
    EditorState editor{nullptr};
    std::unique_ptr<CaptureStore> store;
    QStringList attention;
};

// Saves a solid-colour 64x48 RGB32 PNG and returns the same path, so callers can create the file
// and keep its name in one expression.
QString writeImage(const QString &path, QColor color, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "PNG");
    return path;
}

ClipboardHistoryItem clipboardItem(const ClipboardHistoryPayload &payload)
{
    // The title, the current timestamp and a null thumbnail are filler. The actions under test
    // depend on the payload only.
    return ClipboardHistoryItem(QStringLiteral("entry"), QDateTime::currentDateTime(), QImage(), payload);
}

} // namespace

// Each slot builds its own Fixture, so no state leaks between rows or tests.
class CaptureHistoryActionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Restore and copy of a capture and of a shelf entry; then again with the file gone.
    void capturesAndShelfEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fileGone");
        QTest::addColumn<QString>("status");
        // The statuses say "full screen" because the entry acted on comes from the fullscreen
        // capture; shelf-entry rows report "recent capture" instead.
        QTest::newRow("restore capture") << "capture" << "restore" << false << "Restored full screen capture.";
        QTest::newRow("copy capture") << "capture" << "copy" << false << "Copied full screen capture.";
        QTest::newRow("restore shelf entry") << "shelf" << "restore" << false << "Restored recent capture.";
        QTest::newRow("copy shelf entry") << "shelf" << "copy" << false << "Copied recent capture.";
        // The rows with the file gone delete the older capture's file first. Every such row
        // expects the same unavailable status, whatever the action.
        QTest::newRow("restore capture, file gone") << "capture" << "restore" << true
                                                    << "That screenshot is no longer available.";
        QTest::newRow("copy capture, file gone") << "capture" << "copy" << true
                                                 << "That screenshot is no longer available.";
        QTest::newRow("restore shelf entry, file gone") << "shelf" << "restore" << true
                                                        << "That screenshot is no longer available.";
    }

    void capturesAndShelfEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, action);
        QFETCH(bool, fileGone);
        QFETCH(QString, status);
        Fixture f;
        f.capture(CaptureMode::fullscreen);
        // After the first capture, the history head and the shelf head are that fullscreen capture
        // and its card.
        const CaptureItem older = f.store->history().first();
        const QuickCapturePreviewItem shelfItem = f.store->quickPreviewItems().first();
        f.capture(CaptureMode::area);
        const QUrl current = f.store->currentURL();
        // Guards the premise: the area capture must be current, or a restore could not be told
        // apart from doing nothing.
        QVERIFY(current != older.url);
        if (fileGone)
            QVERIFY(QFile::remove(older.url.toLocalFile()));
        // One annotation is drawn before the action, so the test can show that no action clears
        // it.
        f.editor.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.3, 0.3), std::nullopt, nullptr);
        const int writesBefore = f.pasteboard.writes;

        if (entry == "capture" && action == "restore")
            f.store->restore(older);
        else if (entry == "capture")
            f.store->copyToClipboard(older);
        else if (action == "restore")
            f.store->restore(shelfItem);
        else
            f.store->copyToClipboard(shelfItem);

        QCOMPARE(f.store->status(), status);
        const bool restored = !fileGone && action == "restore";
        // Only a successful restore moves the current URL. For example, "restore capture, file
        // gone" expects the URL to stay on the area capture.
        QCOMPARE(f.store->currentURL(), restored ? older.url : current);
        // Another image in the editor or not, the annotations stay.
        QCOMPARE(f.editor.annotations().size(), 1);
        // Only a successful copy writes, and it writes exactly once. "copy capture" expects
        // writesBefore + 1, while "copy capture, file gone" expects writesBefore.
        QCOMPARE(f.pasteboard.writes, writesBefore + (!fileGone && action == "copy" ? 1 : 0));
        // Captures reach the pasteboard as an image, not as a file URL.
        if (!fileGone && action == "copy")
            QVERIFY(std::holds_alternative<QImage>(f.pasteboard.content));
    }

    // A shelf entry that has left the shelf still copies its capture file.
    void copyShelfEntryAfterItLeft()
    {
        Fixture f;
        f.capture();
        const QuickCapturePreviewItem item = f.store->quickPreviewItems().first();
        // Six more captures push the first card off the shelf, and the next check confirms it has
        // left.
        for (int i = 0; i < 6; ++i)
            f.capture();
        QVERIFY(!f.store->quickPreviewItems().contains(item));
        // The card still holds its file URL, and that file is still in the cache, so the copy
        // succeeds.
        f.store->copyToClipboard(item);
        QCOMPARE(f.store->status(), QStringLiteral("Copied recent capture."));
    }

    void clipboardEntries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("editorChanges");
        QTest::newRow("open image") << "image" << "restore" << "Opened clipboard image." << true;
        QTest::newRow("copy image") << "image" << "copy" << "Copied clipboard image." << false;
        // Text cannot be shown in the editor, so "restore" falls back to copying; the status
        // matches the copy row.
        QTest::newRow("open text copies it") << "text" << "restore" << "Copied clipboard text." << false;
        QTest::newRow("copy text") << "text" << "copy" << "Copied clipboard text." << false;
        QTest::newRow("open image file") << "image file" << "restore" << "Opened clipboard file." << true;
        // A non-image file and a missing file also fall back to copying, with the same status as
        // an explicit copy.
        QTest::newRow("open other file copies it") << "other file" << "restore" << "Copied clipboard file." << false;
        QTest::newRow("open missing file copies it") << "missing file" << "restore" << "Copied clipboard file."
                                                     << false;
        QTest::newRow("copy file") << "image file" << "copy" << "Copied clipboard file." << false;
    }

    void clipboardEntries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(bool, editorChanges);
        // The user's files live in a directory of their own, outside the store's cache root.
        QTemporaryDir dir;
        const QString imageFile = writeImage(dir.filePath("user-photo.png"), Qt::magenta);
        const QString otherFile = dir.filePath("notes.txt");
        QFile notes(otherFile);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not an image");
        notes.close();
        QImage pasted(50, 40, QImage::Format_RGB32);
        pasted.fill(Qt::yellow);

        // The default text payload has leading spaces and a trailing newline, so the later
        // comparison shows that the copy writes it back unchanged, not trimmed.
        ClipboardHistoryPayload payload = ClipboardHistoryPayload::fromText("  two leading spaces\n");
        if (kind == "image")
            payload = ClipboardHistoryPayload::fromImage(pasted);
        else if (kind == "image file")
            payload = ClipboardHistoryPayload::fromFile(QUrl::fromLocalFile(imageFile));
        else if (kind == "other file")
            payload = ClipboardHistoryPayload::fromFile(QUrl::fromLocalFile(otherFile));
        else if (kind == "missing file")
            payload = ClipboardHistoryPayload::fromFile(QUrl::fromLocalFile(dir.filePath("gone.png")));
        const ClipboardHistoryItem item = clipboardItem(payload);

        Fixture f;
        f.capture();
        const QUrl before = f.store->currentURL();
        f.editor.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.3, 0.3), std::nullopt, nullptr);
        if (action == "restore")
            f.store->restore(item);
        else
            f.store->copyToClipboard(item);
        QCOMPARE(f.store->status(), status);
        QCOMPARE(f.editor.annotations().size(), 1);
        if (kind == "image" && editorChanges) {
            // A clipboard image has no file behind it, so the current URL is empty; yellow at
            // pixel (1,1) shows the pasted bitmap is the one displayed.
            QVERIFY(f.store->currentURL().isEmpty());
            QCOMPARE(f.store->currentImage().bitmap().pixelColor(1, 1), QColor(Qt::yellow));
        } else if (kind == "image file" && editorChanges) {
            // An image file is opened where it lies, not copied into the cache.
            QCOMPARE(f.store->currentURL(), QUrl::fromLocalFile(imageFile));
            // The user's file is never one the engine may delete.
            QVERIFY(!CaptureFiles::isOwnCaptureFile(f.store->currentURL()));
        } else {
            QCOMPARE(f.store->currentURL(), before);
        }
        if (!editorChanges) {
            // Every row that leaves the editor alone writes exactly once, including the
            // missing-file row.
            QCOMPARE(f.pasteboard.writes, 1);
            if (kind == "text")
                QCOMPARE(std::get<QString>(f.pasteboard.content), QStringLiteral("  two leading spaces\n"));
            else if (kind == "image")
                QCOMPARE(std::get<QImage>(f.pasteboard.content), pasted);
            else
                QCOMPARE(std::get<QList<QUrl>>(f.pasteboard.content), QList<QUrl>{payload.file});
        }
    }

    // Only a new capture clears the editor's annotations (so that neither it
    // nor its quick preview shows the previous capture's marks). Restoring or
    // opening another capture, a clipboard image or file, and deleting or
    // removing the capture the editor shows keep them: they are drawn over
    // whatever the editor shows next.
    void annotationsStayUnlessANewCaptureArrives_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("restore a capture") << "restore capture" << false;
        QTest::newRow("restore a shelf entry") << "restore shelf entry" << false;
        QTest::newRow("open a clipboard image") << "clipboard image" << false;
        QTest::newRow("open a clipboard image file") << "clipboard file" << false;
        QTest::newRow("open in the editor from the shelf") << "open shelf card" << false;
        QTest::newRow("delete the shown capture from the shelf") << "delete shelf card" << false;
        QTest::newRow("remove the shown capture from the history") << "remove from history" << false;
        // This is the only row that expects the annotations to be cleared.
        QTest::newRow("a new capture") << "capture" << true;
    }

    void annotationsStayUnlessANewCaptureArrives()
    {
        QFETCH(QString, change);
        QFETCH(bool, cleared);
        QTemporaryDir dir;
        const QString userFile = writeImage(dir.filePath("user-photo.png"), Qt::magenta);
        QImage pasted(50, 40, QImage::Format_RGB32);
        pasted.fill(Qt::yellow);
        Fixture f;
        f.capture(CaptureMode::fullscreen);
        const CaptureItem older = f.store->history().first();
        const QuickCapturePreviewItem olderCard = f.store->quickPreviewItems().first();
        f.capture(CaptureMode::area);
        const QUrl shown = f.store->currentURL();
        // The area capture is current, so the shelf head is its card. The following check confirms
        // it, so that deleting shownCard really deletes the shown capture.
        const QuickCapturePreviewItem shownCard = f.store->quickPreviewItems().first();
        QCOMPARE(shownCard.fileURL, shown);
        f.editor.commitAnnotation(AnnotationTool::rectangle, QRectF(0.1, 0.1, 0.3, 0.3), std::nullopt, nullptr);
        f.editor.commitAnnotation(AnnotationTool::arrow, QRectF(0.5, 0.5, 0.2, 0.2), std::nullopt, nullptr);
        // A snapshot for a full-list comparison later, which also catches reordered or altered
        // elements, not just a changed count.
        const QList<AnnotationElement> drawn = f.editor.annotations();

        if (change == "restore capture")
            f.store->restore(older);
        else if (change == "restore shelf entry")
            f.store->restore(olderCard);
        else if (change == "clipboard image")
            f.store->restore(clipboardItem(ClipboardHistoryPayload::fromImage(pasted)));
        else if (change == "clipboard file")
            f.store->restore(clipboardItem(ClipboardHistoryPayload::fromFile(QUrl::fromLocalFile(userFile))));
        else if (change == "open shelf card")
            f.store->openQuickPreviewItem(olderCard.id);
        else if (change == "delete shelf card")
            f.store->deleteQuickPreviewItem(shownCard.id);
        else if (change == "remove from history")
            f.store->removeFromHistory(f.store->history().first());
        else
            f.capture(CaptureMode::window);

        // Every row really moves the editor off the shown capture; otherwise the annotations
        // surviving would prove nothing.
        QVERIFY(f.store->currentURL() != shown);
        if (cleared) {
            QVERIFY(f.editor.annotations().isEmpty());
            return;
        }
        QCOMPARE(f.editor.annotations(), drawn);
        // Drawn over the picture the editor shows now.
        if (!f.store->currentImage().isNull()) {
            const Picture annotated = f.store->renderedImage(&f.editor, {});
            // Rendering with the editor's annotations must change the bitmap, which shows the kept
            // marks are drawn over the new picture.
            QVERIFY(!(annotated.bitmap() == f.store->currentImage().bitmap()));
        }
    }

    void refusedClipboardWriteIsTold()
    {
        Fixture f;
        // The fake pasteboard rejects every write, so the store must report the failure for a text
        // payload.
        f.pasteboard.refuseWrites = true;
        f.store->copyToClipboard(clipboardItem(ClipboardHistoryPayload::fromText("x")));
        QCOMPARE(f.store->status(), QStringLiteral("Copy failed: The clipboard did not accept the text."));
    }

    void removals()
    {
        Fixture f;
        f.capture(CaptureMode::area);
        f.capture(CaptureMode::window);
        // Newest first: shown is the window capture, which is current, and other is the earlier
        // area capture.
        const CaptureItem shown = f.store->history().first();
        const CaptureItem other = f.store->history().last();
        // The inset colour is recorded while a capture is shown, to check that removing it later
        // leaves the colour as it was.
        const QColor inset = f.store->currentInsetColor();
        f.store->removeFromHistory(other);
        QCOMPARE(f.store->status(), QStringLiteral("Removed capture from history."));
        // Removing a capture the editor does not show only shortens the history; the current image
        // stays.
        QCOMPARE(f.store->history().size(), 1);
        QVERIFY(!f.store->currentImage().isNull());
        // Removing the capture the editor shows empties it; the file and the inset colour stay.
        f.store->removeFromHistory(shown);
        QVERIFY(f.store->history().isEmpty());
        QVERIFY(f.store->currentImage().isNull());
        QVERIFY(f.store->currentURL().isEmpty());
        QCOMPARE(f.store->currentInsetColor(), inset);
        // Removal touches the history list only: both files stay on disk and both shelf cards
        // stay.
        QVERIFY(QFile::exists(shown.url.toLocalFile()));
        QVERIFY(QFile::exists(other.url.toLocalFile()));
        QCOMPARE(f.store->quickPreviewItems().size(), 2);

        // Offered before monitoring starts. The count of two that follows shows that starting the
        // monitor records what the pasteboard already holds.
        f.pasteboard.offerText("one");
        f.store->startClipboardHistoryMonitoring();
        f.pasteboard.offerText("two");
        QCOMPARE(f.store->clipboardHistory().size(), 2);
        // Newest first, so last() is "one", and "two" is left at the head.
        f.store->removeFromClipboardHistory(f.store->clipboardHistory().last());
        QCOMPARE(f.store->status(), QStringLiteral("Removed clipboard item."));
        QCOMPARE(f.store->clipboardHistory().size(), 1);
        QCOMPARE(f.store->clipboardHistory().first().title, QStringLiteral("two"));
        // offerText and removals never count as writes; the store itself has written nothing.
        QCOMPARE(f.pasteboard.writes, 0);
    }

    // Copying an older clipboard entry brings its content back as the newest
    // entry; the older entry stays where it was.
    void copiedEntryReturnsAsTheNewest()
    {
        Fixture f;
        f.store->startClipboardHistoryMonitoring();
        // Each offer while monitoring is recorded, giving the history B, A, newest first.
        for (const char *text : {"A", "B"})
            f.pasteboard.offerText(text);
        // last() is A. Copying it writes A to the pasteboard, the monitor records it as a new
        // head, and the titles become A, B, A.
        f.store->copyToClipboard(f.store->clipboardHistory().last());
        QStringList titles;
        for (const ClipboardHistoryItem &item : f.store->clipboardHistory())
            titles << item.title;
        QCOMPARE(titles, (QStringList{"A", "B", "A"}));
    }

    // ---- Smart redaction through the store ----

    void smartRedactOnRequest()
    {
        Fixture f;
        EditorState editor(nullptr);
        // With no capture yet the store refuses at once and sends no image to the recogniser.
        f.store->smartRedact(&editor);
        QCOMPARE(f.store->status(), QStringLiteral("No screenshot to redact yet."));
        QCOMPARE(f.recognizer.pending(), 0);

        f.capture();
        // One recognised line whose box is given in normalised image coordinates.
        f.recognizer.setLines({{"maria@example.com", QRectF(0.1, 0.1, 0.2, 0.02)}});
        // The tool is selected first, so the test can see the store switch it back to cursor once
        // the run has ended.
        editor.setSelectedTool(AnnotationTool::smartRedact);
        f.store->smartRedact(&editor);
        // The recogniser receives the bitmap the editor currently shows.
        QCOMPARE(f.recognizer.images.last(), f.store->currentImage().bitmap());
        // Completes the pending run; only then does the redaction annotation appear.
        f.recognizer.finish();
        QCOMPARE(f.store->status(), QStringLiteral("Redacted 1 sensitive text area."));
        QCOMPARE(editor.annotations().size(), 1);
        QCOMPARE(editor.selectedTool(), AnnotationTool::cursor);
    }

    // The automatic road: a preview and the sound only after the run; a failed
    // run shows nothing and is told; a run whose capture is no longer current
    // adds nothing to the editor.
    void automaticRoad_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("previews");
        QTest::newRow("found") << "lines" << "Auto-pixelated 1 sensitive text area." << 1 << 1;
        QTest::newRow("nothing") << "none" << "Checked capture. No sensitive text found." << 0 << 1;
        // A failed run raises no preview and is the only row where the status also goes to
        // attention.
        QTest::newRow("failed") << "error" << "Auto pixelate failed: Engine broke." << 0 << 0;
    }

    void automaticRoad()
    {
        QFETCH(QString, script);
        QFETCH(QString, status);
        QFETCH(int, added);
        QFETCH(int, previews);
        Fixture f;
        // Zeroed for these tests; the overlay counts below are taken with this screen setting.
        f.screens.screenList.first().safeAreaTop = 0;
        EditorState editor(nullptr);
        f.store->shouldAutoRedactCapturedImage = [] { return true; };
        // The hooks switch automatic redaction on for every capture and send its annotations to
        // this local editor.
        f.store->autoRedactEditorState = [&] { return &editor; };
        if (script == "lines")
            f.recognizer.setLines({{"maria@example.com", QRectF(0.1, 0.1, 0.2, 0.02)}});
        else if (script == "error")
            f.recognizer.setError("Engine broke.");
        f.capture();
        // Right after the capture the run is still pending: the status says so, and no preview has
        // been shown yet.
        QCOMPARE(f.store->status(), QStringLiteral("Checking capture for sensitive text..."));
        QCOMPARE(f.panels.overlays.size(), 0);
        f.recognizer.finish();
        QCOMPARE(f.store->status(), status);
        QCOMPARE(editor.annotations().size(), added);
        QCOMPARE(f.panels.overlays.size(), previews);
        // Attention receives the status only when no preview came, that is, in the failed row.
        QCOMPARE(f.attention, previews ? QStringList{} : QStringList{status});
        // Even a failed run keeps the capture in history and on screen.
        QCOMPARE(f.store->history().size(), 1);
        QVERIFY(!f.store->currentImage().isNull());
    }

    void automaticRunOfAnOlderCaptureAddsNothing()
    {
        Fixture f;
        f.screens.screenList.first().safeAreaTop = 0;
        EditorState editor(nullptr);
        f.store->shouldAutoRedactCapturedImage = [] { return true; };
        f.store->autoRedactEditorState = [&] { return &editor; };
        f.recognizer.setLines({{"maria@example.com", QRectF(0.1, 0.1, 0.2, 0.02)}});
        f.capture();
        // Exactly one recognition run is waiting for the first capture.
        QCOMPARE(f.recognizer.pending(), 1);
        f.capture(); // the next capture is current before the first run ends
        // The first run ends while its capture is no longer current, so it adds no annotation to
        // the editor.
        f.recognizer.finishOne();
        QVERIFY(editor.annotations().isEmpty());
        // Its own preview came, with its own redaction burned in.
        QCOMPARE(f.panels.overlays.size(), 1);
        // The second run belongs to the current capture, so its annotation lands in the editor and
        // a second preview follows.
        f.recognizer.finishOne();
        QCOMPARE(editor.annotations().size(), 1);
        QCOMPARE(f.store->status(), QStringLiteral("Auto-pixelated 1 sensitive text area."));
        QCOMPARE(f.panels.overlays.size(), 2);
    }
};

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(CaptureHistoryActionsTest)
#include "tst_capture_history_actions.moc"
