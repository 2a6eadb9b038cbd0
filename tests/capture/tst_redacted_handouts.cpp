// What a redacted capture hands out. With automatic redaction on, the
// preview, the shelf card and the history show the redacted picture; copy,
// copy and save, drag-out, open (then pin, save or copy) must hand out that
// picture too: at once, while its file is still being written; with the
// quick-actions folder blocked, so the file never comes; and once the file
// exists. A drag that needs a file and has none is refused with a status.
// The store runs on fakes with a scripted recogniser; the redaction, the
// rendering and the encoders are real.
#include "RedactedCaptureFixture.h"

#include "capture/CaptureScaling.h"

using namespace redacted;

namespace {

enum class Timing { atOnce, folderBlocked, fileWritten };

QString refusedText(Timing timing)
{
    return timing == Timing::folderBlocked
        ? QStringLiteral("Drag failed: The redacted screenshot could not be saved as a file.")
        : QStringLiteral("Drag failed: The redacted screenshot is still being saved. Try again in a moment.");
}

QImage pastedImage(const FakePasteboard &pasteboard)
{
    const QImage *image = std::get_if<QImage>(&pasteboard.content);
    return image ? *image : QImage();
}

} // namespace

Q_DECLARE_METATYPE(Timing)

class RedactedHandOutsTest : public QObject
{
    Q_OBJECT

private slots:
    void handOuts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Timing>("timing");
        const QStringList actions{
            "preview copy", "preview copy and save", "preview drag", "preview open, pin",
            "shelf copy",   "shelf copy and save",   "shelf drag",   "shelf open, pin",
            "shelf open, save", "history copy",      "history drag", "history open, copy",
        };
        const QList<std::pair<const char *, Timing>> timings{{"at once", Timing::atOnce},
                                                             {"folder blocked", Timing::folderBlocked},
                                                             {"file written", Timing::fileWritten}};
        for (const QString &action : actions) {
            for (const auto &[name, timing] : timings)
                QTest::addRow("%s, %s", qPrintable(action), name) << action << timing;
        }
    }

    void handOuts()
    {
        QFETCH(QString, action);
        QFETCH(Timing, timing);
        Fixture f(action.startsWith(QLatin1String("shelf")));
        if (timing == Timing::folderBlocked)
            f.blockQuickActionFolder();
        f.captureAndRedact();
        if (QTest::currentTestFailed())
            return;
        const CaptureItem entry = f.store->history().first();
        if (timing == Timing::fileWritten)
            QVERIFY(QTest::qWaitFor([&] { return !f.store->dragFile(entry).isEmpty(); }, 5000));
        else if (timing == Timing::folderBlocked)
            QTest::qWait(50); // nothing is on its way

        QuickCaptureOverlay::Callbacks preview;
        if (action.startsWith(QLatin1String("preview"))) {
            QCOMPARE(f.panels.overlays.size(), 1);
            preview = f.panels.overlays.first()->callbacks;
        }
        QUuid card;
        QuickCaptureShelf::Callbacks shelf;
        if (action.startsWith(QLatin1String("shelf"))) {
            QCOMPARE(f.panels.shelves.size(), 1);
            QCOMPARE(f.store->quickPreviewItems().size(), 1);
            card = f.store->quickPreviewItems().first().id;
            shelf = f.panels.shelves.first()->callbacks;
        }
        const QString savedPath = f.output.filePath(QStringLiteral("saved.png"));
        f.dialogs.saveAnswers = {savedPath};

        QImage handedOut;
        if (action.endsWith(QLatin1String("copy")) || action.endsWith(QLatin1String("copy and save"))) {
            const bool andSave = action.endsWith(QLatin1String("and save"));
            if (action.startsWith(QLatin1String("preview")))
                andSave ? preview.onCopyAndSave() : preview.onCopy();
            else if (action.startsWith(QLatin1String("shelf")))
                andSave ? shelf.onCopyAndSave(card) : shelf.onCopy(card);
            else if (action == QLatin1String("history copy"))
                f.store->copyToClipboard(entry);
            else {
                f.store->restore(entry);
                f.store->copyCurrentImage(nullptr, f.editor.annotations());
            }
            handedOut = pastedImage(f.pasteboard);
            if (andSave) {
                QTRY_COMPARE(f.store->status(), QStringLiteral("Copied and saved to Downloads."));
                const QStringList saved = QDir(f.downloadFolder.path()).entryList(QDir::Files);
                QCOMPARE(saved.size(), 1);
                verifyRedacted(QImage(f.downloadFolder.filePath(saved.first())));
            }
        } else if (action.endsWith(QLatin1String("drag"))) {
            QUrl dragged;
            if (action.startsWith(QLatin1String("preview")))
                dragged = preview.dragFile();
            else if (action.startsWith(QLatin1String("shelf")))
                dragged = shelf.dragFile(card);
            else
                dragged = f.store->dragFile(entry);
            if (timing != Timing::fileWritten) {
                QCOMPARE(dragged, QUrl());
                QCOMPARE(f.store->status(), refusedText(timing));
                return;
            }
            QVERIFY(dragged != entry.url);
            handedOut = QImage(dragged.toLocalFile());
        } else {
            if (action.startsWith(QLatin1String("preview")))
                preview.onEdit();
            else
                shelf.onEdit(card);
            if (action.endsWith(QLatin1String("pin"))) {
                f.store->pinCurrentImage(nullptr, f.editor.annotations());
                QCOMPARE(f.pins.made().size(), 1);
                handedOut = f.pins.made().first().image.bitmap();
            } else {
                f.store->saveCurrentImage(ExportFormat::png, nullptr, f.editor.annotations());
                QTRY_COMPARE(f.store->status(), QStringLiteral("Saved saved.png."));
                handedOut = QImage(savedPath);
            }
        }
        verifyRedacted(handedOut);
        // The capture file itself is never touched.
        QCOMPARE(QImage(entry.url.toLocalFile()).convertToFormat(QImage::Format_RGB32), captureWithAnAddress());
    }

    // A redacted capture hands out its redacted picture or nothing: once
    // its stored redacted file has vanished, the shelf's copy actions and
    // the history's copy find nothing, and never fall back on the capture
    // file (an unredacted capture's shelf card does).
    void vanishedRedactedFileIsNeverReplaced()
    {
        Fixture f(true);
        f.captureAndRedact();
        const CaptureItem entry = f.store->history().first();
        QVERIFY(QTest::qWaitFor([&] { return !f.store->dragFile(entry).isEmpty(); }, 5000));
        QVERIFY(QFile::remove(f.store->dragFile(entry).toLocalFile()));
        QCOMPARE(f.panels.shelves.size(), 1);
        const QuickCaptureShelf::Callbacks shelf = f.panels.shelves.first()->callbacks;
        const QUuid card = f.store->quickPreviewItems().first().id;
        f.dialogs.folderAnswers = {f.downloadFolder.path()};

        const QString unavailable = QStringLiteral("That screenshot is no longer available.");
        shelf.onCopy(card);
        QCOMPARE(f.store->status(), unavailable);
        shelf.onCopyAndSave(card);
        QCOMPARE(f.store->status(), unavailable);
        f.store->copyToClipboard(entry);
        QCOMPARE(f.store->status(), unavailable);
        f.store->copyToClipboard(f.store->quickPreviewItems().first());
        QCOMPARE(f.store->status(), unavailable);
        QCOMPARE(f.pasteboard.writes, 0);
        QVERIFY(QDir(f.downloadFolder.path()).entryList(QDir::Files).isEmpty());
    }

    void undrawableRedactionIsRefused_data()
    {
        QTest::addColumn<bool>("notched");
        QTest::newRow("floating preview") << false;
        QTest::newRow("shelf") << true;
    }

    // Memory runs short as the redacted picture of the still-current capture
    // is drawn (the render comes back empty): the capture is refused with a
    // status the user sees, no preview stands for it, and no copy or drag of
    // it hands out anything, least of all the unredacted picture. Opened
    // again, it shows its redactions, and the editor's own copy draws them.
    void undrawableRedactionIsRefused()
    {
        QFETCH(bool, notched);
        Fixture f(notched);
        f.store->renderedQuickCaptureImage = [] { return Picture(); };
        QStringList attention;
        QObject::connect(f.store.get(), &CaptureStore::captureFailureNeedsAttention,
                         [&attention](const QString &status) { attention << status; });
        const QString refused = QStringLiteral("Auto pixelate failed: The picture could not be drawn: not enough memory.");
        f.captureAndRedact(refused);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(attention, QStringList{refused});
        QVERIFY(f.panels.overlays.isEmpty());
        QVERIFY(f.panels.shelves.isEmpty());
        QVERIFY(f.store->quickPreviewItems().isEmpty());
        const QList<AnnotationElement> redactions = f.editor.annotations();
        QCOMPARE(redactions.size(), 1);

        const CaptureItem entry = f.store->history().first();
        f.store->copyToClipboard(entry);
        QCOMPARE(f.store->status(), QStringLiteral("Copy failed: The picture could not be drawn: not enough memory."));
        QCOMPARE(f.pasteboard.writes, 0);
        QCOMPARE(f.store->dragFile(entry), QUrl());
        QCOMPARE(f.store->status(), QStringLiteral("Drag failed: The picture could not be drawn: not enough memory."));
        QTest::qWait(50);
        QCOMPARE(f.store->dragFile(entry), QUrl());

        f.store->restore(entry);
        QCOMPARE(f.editor.annotations(), redactions);
        f.store->copyCurrentImage(nullptr, f.editor.annotations());
        QCOMPARE(f.store->status(), QStringLiteral("Copied screenshot to clipboard."));
        verifyRedacted(pastedImage(f.pasteboard));
    }

    // The history shows the redacted picture once the preview does, and
    // opening the entry brings the capture back with its redactions (burned
    // in when no editor state can hold them).
    void historyShowsAndReopensRedacted_data()
    {
        QTest::addColumn<bool>("editorState");
        QTest::newRow("into the editor state") << true;
        QTest::newRow("without an editor state") << false;
    }

    void historyShowsAndReopensRedacted()
    {
        QFETCH(bool, editorState);
        Fixture f(false);
        f.captureAndRedact();
        const QList<AnnotationElement> redactions = f.editor.annotations();
        QCOMPARE(redactions.size(), 1);
        f.panels.overlays.first()->callbacks.onCopy();
        const QImage redacted = pastedImage(f.pasteboard);
        verifyRedacted(redacted);
        const CaptureItem entry = f.store->history().first();
        QCOMPARE(entry.thumbnail, CaptureScaling::previewPicture(Picture(redacted), 320).bitmap());

        // Another capture takes the editor; then the entry is opened again.
        f.recognizer.setLines({});
        f.store->simulateCapture();
        f.scheduler.runNextTurn();
        f.scheduler.runNextTurn();
        f.recognizer.finish();
        QVERIFY(f.store->currentURL() != entry.url);
        QVERIFY(f.editor.annotations().isEmpty());
        if (!editorState)
            f.store->autoRedactEditorState = [] { return nullptr; };
        f.store->restore(entry);
        QCOMPARE(f.store->currentURL(), entry.url);
        if (editorState) {
            QCOMPARE(f.editor.annotations(), redactions);
            QCOMPARE(inkIn(f.store->currentImage().bitmap()), inkIn(captureWithAnAddress()));
        } else {
            QVERIFY(f.editor.annotations().isEmpty());
        }
        verifyRedacted(f.store->renderedImage(nullptr, f.editor.annotations()).bitmap());
    }
};

QTEST_MAIN(RedactedHandOutsTest)
#include "tst_redacted_handouts.moc"
