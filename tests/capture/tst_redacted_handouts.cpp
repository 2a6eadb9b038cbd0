// What a redacted capture hands out. With automatic redaction on, the
// preview, the shelf card and the history show the redacted picture; copy,
// copy and save, drag-out, open (then pin, save or copy) must hand out that
// picture too: at once, while its file is still being written; with the
// quick-actions folder blocked, so the file never comes; and once the file
// exists. A drag that needs a file and has none is refused with a status.
// The store runs on fakes with a scripted recogniser; the redaction, the
// rendering and the encoders are real.
#include "capture/CaptureScaling.h"
#include "capture/CaptureStore.h"
#include "capture/DownloadsAccessStore.h"
#include "model/EditorState.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"

#include "support/FakeCapturePanels.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeScreenshotTool.h"
#include "support/FakeTextRecognizer.h"
#include "support/ManualScheduler.h"
#include "support/RecordingPinWindowFactory.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Where the capture shows an e-mail address: fine black strokes on white.
const QRect sensitiveArea(120, 200, 360, 36);

QImage captureWithAnAddress()
{
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 900, 40), QColor(40, 90, 160));
    for (int x = sensitiveArea.left(); x < sensitiveArea.right(); x += 4)
        painter.fillRect(QRect(x, sensitiveArea.top() + 6, 2, sensitiveArea.height() - 12), Qt::black);
    return image;
}

// The ink of the address: pure black pixels inside the sensitive area.
int inkIn(const QImage &image)
{
    int ink = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = sensitiveArea.top(); y <= sensitiveArea.bottom(); ++y) {
        for (int x = sensitiveArea.left(); x <= sensitiveArea.right(); ++x) {
            if (qGray(pixels.pixel(x, y)) < 40)
                ++ink;
        }
    }
    return ink;
}

// `image` is the capture with the address covered: same size, the address's
// ink gone, the rest as it was.
void verifyRedacted(const QImage &image)
{
    const QImage original = captureWithAnAddress();
    QVERIFY(inkIn(original) > 1000);
    QVERIFY2(!image.isNull(), "nothing was handed out");
    QCOMPARE(image.size(), original.size());
    QCOMPARE(inkIn(image), 0);
    QCOMPARE(image.pixelColor(20, 20), original.pixelColor(20, 20));
    QCOMPARE(image.pixelColor(700, 400), original.pixelColor(700, 400));
}

// A store whose captures come from a screenshot program on a plain or a
// notched screen, with automatic redaction into one editor state, the
// preview composition rendered as the application renders it (without a
// backdrop here, so the capture's pixels keep their places).
struct Fixture
{
    explicit Fixture(bool notched)
        : clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 2)).toUTC()), settingsStore(settings.settings()),
          downloads(&settingsStore, dialogs, QStringLiteral("/nonexistent/Downloads"))
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, notched ? 32 : 0,
                                                     QStringLiteral("FAKE-1"))};
        screens.pointerLocation = QPointF(100, 100);
        tool.image = captureWithAnAddress();
        CaptureStore::Services services;
        services.screenshotTool = &tool;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.clock = &clock;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        services.pasteboard = &pasteboard;
        services.saveDialogs = &dialogs;
        services.downloadsAccess = &downloads;
        services.pinWindows = &pins;
        store = std::make_unique<CaptureStore>(services);
        store->setTextRecognizer(&recognizer);
        store->shouldAutoRedactCapturedImage = [] { return true; };
        store->autoRedactEditorState = [this] { return &editor; };
        store->renderedQuickCaptureImage = [this] { return store->renderedImage(nullptr, editor.annotations()); };
        QObject::connect(store.get(), &CaptureStore::currentCaptureWillChange, &editor,
                         &EditorState::clearAnnotations);
        const QSizeF size(900, 500);
        recognizer.setLines({{QStringLiteral("maria@example.com"),
                              QRectF(sensitiveArea.left() / size.width(), sensitiveArea.top() / size.height(),
                                     sensitiveArea.width() / size.width(), sensitiveArea.height() / size.height())}});
        dialogs.folderAnswers = {downloadFolder.path()};
    }

    // Blocks the quick-actions folder with a file of that name.
    void blockQuickActionFolder()
    {
        QVERIFY(QDir().mkpath(cache.path() + QStringLiteral("/Velmorax")));
        QFile blocker(cache.path() + QStringLiteral("/Velmorax/QuickActions"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    // A capture taken, housekept and redacted: its preview has just been
    // shown. Nothing has turned the event loop since, so its file is not
    // known to be written yet.
    void captureAndRedact()
    {
        store->capture(CaptureMode::area);
        scheduler.advance(120);
        QTRY_COMPARE(store->status(), QStringLiteral("Captured area."));
        scheduler.runNextTurn();
        scheduler.runNextTurn();
        QCOMPARE(recognizer.pending(), 1);
        recognizer.finish();
        QCOMPARE(store->status(), QStringLiteral("Auto-pixelated 1 sensitive text area."));
    }

    QTemporaryDir cache;
    QTemporaryDir downloadFolder;
    QTemporaryDir output;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    FakeScreenshotTool tool;
    FakeCapturePanels panels;
    ManualClock clock;
    FakePasteboard pasteboard;
    FakeTextRecognizer recognizer;
    ScriptedSaveDialogs dialogs;
    testsupport::TempSettings settings;
    SettingsStore settingsStore;
    DownloadsAccessStore downloads;
    RecordingPinWindowFactory pins;
    EditorState editor{nullptr};
    std::unique_ptr<CaptureStore> store;
};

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
            QTRY_VERIFY(!f.store->dragFile(entry).isEmpty());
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
                QCOMPARE(f.store->status(), QStringLiteral("Copied and saved to Downloads."));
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
                QCOMPARE(f.store->status(), QStringLiteral("Saved saved.png."));
                handedOut = QImage(savedPath);
            }
        }
        verifyRedacted(handedOut);
        // The capture file itself is never touched.
        QCOMPARE(QImage(entry.url.toLocalFile()).convertToFormat(QImage::Format_RGB32), captureWithAnAddress());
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
