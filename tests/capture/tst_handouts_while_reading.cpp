// A capture whose automatic reading for sensitive text is still under way
// is handed out by every road the user has at that moment: the history's
// and the carousel's copy and drag, the clipboard history's copy of its
// file, and the editor's copy, pin, save and export. Nothing handed out at
// any moment may be the unredacted capture: copies, pins and saves wait and
// then hand out the redacted picture, drags are refused until it exists, and
// the history shows no picture of it meanwhile. A reading that fails refuses
// what waited for it. The store, the overlay's model, the redaction, the
// rendering and the encoders are real; the recogniser answers when told.
#include "RedactedCaptureFixture.h"

#include "canvas/ScreenshotAnnotationCanvas.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/StoreCaptureHistorySource.h"
#include "platform/media/TesseractTextRecognizer.h"

#include <QScopeGuard>

using namespace redacted;

namespace {

// A clipboard that keeps every image and file it was given.
class RecordingPasteboard : public FakePasteboard
{
public:
    QList<QImage> images;

    bool writeImage(const QImage &image) override
    {
        images.append(image);
        return FakePasteboard::writeImage(image);
    }
    bool writeUrls(const QList<QUrl> &urls) override
    {
        for (const QUrl &url : urls)
            images.append(QImage(url.toLocalFile()));
        return FakePasteboard::writeUrls(urls);
    }
};

bool isBare(const QImage &image)
{
    return !image.isNull() && image.convertToFormat(QImage::Format_RGB32) == captureWithAnAddress();
}

// Takes a capture and leaves its reading under way.
void captureAndHoldReading(Fixture &f)
{
    f.store->capture(CaptureMode::area);
    f.scheduler.advance(120);
    QVERIFY(QTest::qWaitFor([&f] { return f.store->status() == QStringLiteral("Captured area."); }, 5000));
    f.scheduler.runNextTurn();
    f.scheduler.runNextTurn();
    QCOMPARE(f.recognizer.pending(), 1);
    QCOMPARE(f.store->status(), QStringLiteral("Checking capture for sensitive text..."));
}

// The carousel's entry of the file: its history entry, or its clipboard entry.
std::optional<CaptureHistoryCarouselItem> carouselEntry(const CaptureHistoryModel &model, const QUrl &url,
                                                        bool clipboard = false)
{
    const QList<CaptureHistoryCarouselItem> entries = model.carouselItems();
    const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const CaptureHistoryCarouselItem &item) {
        return item.fileURL() == url && (item.clipboard() != nullptr) == clipboard;
    });
    return entry == entries.cend() ? std::nullopt : std::optional<CaptureHistoryCarouselItem>(*entry);
}

// What is made of the capture while it is read and after: every road a
// hand-out takes, the pictures it handed out at any moment, and what the
// history, the clipboard history and the editor show of it.
struct HandOutRoads
{
    HandOutRoads(Fixture &fixture, RecordingPasteboard &pasteboard, const QString &road)
        : f(fixture), clipboard(pasteboard), road(road), source(f.store.get()), carousel(true, &source, nullptr, {}),
          entry(f.store->history().first())
    {
        if (road.startsWith(QLatin1String("clipboard"))) {
            // The capture file itself went onto the clipboard (copied in a file manager).
            PasteboardContent offer;
            offer.urls = {entry.url};
            clipboard.offer(offer);
            QTRY_VERIFY(!f.store->clipboardHistory().isEmpty());
            clipped = f.store->clipboardHistory().first();
        }
        savedPath = f.output.filePath(road == QLatin1String("export") ? QStringLiteral("saved.tiff")
                                                                      : QStringLiteral("saved.png"));
        f.dialogs.saveAnswers = {savedPath};
    }

    bool isDrag() const { return road.endsWith(QLatin1String("drag")); }
    QString action() const
    {
        if (isDrag())
            return QStringLiteral("Drag");
        if (road == QLatin1String("editor pin"))
            return QStringLiteral("Pin");
        if (road == QLatin1String("editor save") || road == QLatin1String("export"))
            return QStringLiteral("Save");
        return QStringLiteral("Copy");
    }

    // Makes the hand-out; a drag's file is kept in `dragged`.
    void handOut()
    {
        if (road == QLatin1String("history drag")) {
            dragged.append(f.store->dragFile(entry));
        } else if (isDrag()) {
            const std::optional<CaptureHistoryCarouselItem> item =
                carouselEntry(carousel, entry.url, road.startsWith(QLatin1String("clipboard")));
            dragged.append(item ? carousel.dragFile(*item) : QUrl());
        } else if (road == QLatin1String("history copy")) {
            f.store->copyToClipboard(entry);
        } else if (road == QLatin1String("carousel copy")) {
            const std::optional<CaptureHistoryCarouselItem> item = carouselEntry(carousel, entry.url);
            QVERIFY(item && item->capture());
            carousel.copy(*item);
        } else if (road == QLatin1String("clipboard copy")) {
            f.store->copyToClipboard(*clipped);
        } else if (road == QLatin1String("editor copy")) {
            f.store->copyCurrentImage(nullptr, f.editor.annotations());
        } else if (road == QLatin1String("editor pin")) {
            f.store->pinCurrentImage(nullptr, f.editor.annotations());
        } else {
            f.store->saveCurrentImage(road == QLatin1String("export") ? ExportFormat::tiff : ExportFormat::png, nullptr,
                                      f.editor.annotations());
        }
    }

    // Every picture handed out, at whatever moment.
    QList<QImage> handedOut() const
    {
        QList<QImage> pictures = clipboard.images;
        for (const auto &pin : f.pins.made())
            pictures.append(pin.image.bitmap());
        if (QFile::exists(savedPath))
            pictures.append(QImage(savedPath));
        for (const QUrl &file : dragged) {
            if (!file.isEmpty())
                pictures.append(QImage(file.toLocalFile()));
        }
        return pictures;
    }

    // What the clipboard history shows of the capture file.
    QImage clippedPreview() const
    {
        for (const ClipboardHistoryItem &item : f.store->clipboardHistory()) {
            if (clipped && item.id == clipped->id)
                return item.preview;
        }
        return QImage();
    }

    // Nothing shows the capture: the history and the clipboard history show
    // no picture of it, the editor a line in its place.
    void verifyNothingShown() const
    {
        QVERIFY(f.store->history().first().thumbnail.isNull());
        if (clipped)
            QVERIFY(clippedPreview().isNull());
        QVERIFY(!f.store->withheldText().isEmpty());
        QVERIFY(f.panels.overlays.isEmpty());
    }

    Fixture &f;
    RecordingPasteboard &clipboard;
    QString road;
    StoreCaptureHistorySource source;
    CaptureHistoryModel carousel;
    CaptureItem entry;
    std::optional<ClipboardHistoryItem> clipped;
    QString savedPath;
    QList<QUrl> dragged;
};

} // namespace

class HandOutsWhileReadingTest : public QObject
{
    Q_OBJECT

private slots:
    void handOutWhileReading_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("done");
        QTest::newRow("history copy") << "history copy" << "Copied area capture.";
        QTest::newRow("carousel copy") << "carousel copy" << "Copied area capture.";
        QTest::newRow("clipboard history copy") << "clipboard copy" << "Copied clipboard file.";
        QTest::newRow("history drag") << "history drag" << "";
        QTest::newRow("carousel drag") << "carousel drag" << "";
        QTest::newRow("clipboard history drag") << "clipboard drag" << "";
        QTest::newRow("editor copy") << "editor copy" << "Copied screenshot to clipboard.";
        QTest::newRow("editor pin") << "editor pin" << "Pinned screenshot above other windows.";
        QTest::newRow("editor save") << "editor save" << "Saved saved.png.";
        QTest::newRow("export") << "export" << "Saved saved.tiff.";
    }

    void handOutWhileReading()
    {
        QFETCH(QString, road);
        QFETCH(QString, done);
        RecordingPasteboard clipboard;
        Fixture f(false, &clipboard);
        f.store->startClipboardHistoryMonitoring();
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        const CaptureItem entry = f.store->history().first();

        StoreCaptureHistorySource source(f.store.get());
        CaptureHistoryModel carousel(true, &source, nullptr, {});
        std::optional<ClipboardHistoryItem> clipped;
        if (road.startsWith(QLatin1String("clipboard"))) {
            // The capture file itself went onto the clipboard (copied in a file manager).
            PasteboardContent offer;
            offer.urls = {entry.url};
            clipboard.offer(offer);
            QTRY_VERIFY(!f.store->clipboardHistory().isEmpty());
            clipped = f.store->clipboardHistory().first();
            QCOMPARE(clipped->payload.file, entry.url);
        }
        const QString savedPath =
            f.output.filePath(road == QLatin1String("export") ? QStringLiteral("saved.tiff") : QStringLiteral("saved.png"));
        f.dialogs.saveAnswers = {savedPath};
        // Every picture handed out, at whatever moment.
        const auto handedOut = [&] {
            QList<QImage> pictures = clipboard.images;
            for (const auto &pin : f.pins.made())
                pictures.append(pin.image.bitmap());
            if (QFile::exists(savedPath))
                pictures.append(QImage(savedPath));
            return pictures;
        };
        const auto drag = [&] {
            if (road == QLatin1String("history drag"))
                return f.store->dragFile(entry);
            const std::optional<CaptureHistoryCarouselItem> item =
                carouselEntry(carousel, entry.url, road.startsWith(QLatin1String("clipboard")));
            return item ? carousel.dragFile(*item) : QUrl();
        };

        const QString waiting = road.startsWith(QLatin1String("editor pin")) ? QStringLiteral("Pin")
            : road == QLatin1String("editor save") || road == QLatin1String("export") ? QStringLiteral("Save")
                                                                                       : QStringLiteral("Copy");
        if (road.endsWith(QLatin1String("drag"))) {
            QCOMPARE(drag(), QUrl());
            QCOMPARE(f.store->status(), QStringLiteral("Drag failed: The screenshot is still being checked for "
                                                       "sensitive text. Try again in a moment."));
        } else {
            if (road == QLatin1String("history copy")) {
                f.store->copyToClipboard(entry);
            } else if (road == QLatin1String("carousel copy")) {
                const std::optional<CaptureHistoryCarouselItem> item = carouselEntry(carousel, entry.url);
                QVERIFY(item && item->capture());
                carousel.copy(*item);
            } else if (road == QLatin1String("clipboard copy")) {
                f.store->copyToClipboard(*clipped);
            } else if (road == QLatin1String("editor copy")) {
                f.store->copyCurrentImage(nullptr, f.editor.annotations());
            } else if (road == QLatin1String("editor pin")) {
                f.store->pinCurrentImage(nullptr, f.editor.annotations());
            } else {
                f.store->saveCurrentImage(road == QLatin1String("export") ? ExportFormat::tiff : ExportFormat::png,
                                          nullptr, f.editor.annotations());
            }
            QTest::qWait(50);
            QVERIFY(handedOut().isEmpty());
            // A wait that lasts says so.
            f.scheduler.advance(300);
            QCOMPARE(f.store->status(),
                     waiting + QStringLiteral(" waits until the screenshot is checked for sensitive text..."));
        }
        for (const QImage &picture : handedOut())
            QVERIFY2(!isBare(picture), "the unredacted capture was handed out while it was read");
        // Nor is any picture of it shown while it is read.
        QVERIFY(f.store->history().first().thumbnail.isNull());
        // What the clipboard history shows of the capture file now.
        const auto clippedPreview = [&] {
            for (const ClipboardHistoryItem &item : f.store->clipboardHistory()) {
                if (item.id == clipped->id)
                    return item.preview;
            }
            return QImage();
        };
        if (clipped)
            QVERIFY(clippedPreview().isNull());
        QVERIFY(f.panels.overlays.isEmpty());

        f.recognizer.finish();
        // The history shows the redacted picture from now on.
        const QImage thumbnail = f.store->history().first().thumbnail;
        QVERIFY(!thumbnail.isNull());
        QCOMPARE(inkIn(thumbnail.scaled(captureWithAnAddress().size())), 0);
        if (clipped) {
            const QImage preview = clippedPreview();
            QVERIFY(!preview.isNull());
            QCOMPARE(inkIn(preview.scaled(captureWithAnAddress().size())), 0);
        }
        QImage last;
        if (road.endsWith(QLatin1String("drag"))) {
            QVERIFY(QTest::qWaitFor([&] { return !drag().isEmpty(); }, 5000));
            QVERIFY(drag() != entry.url);
            last = QImage(drag().toLocalFile());
        } else {
            QTRY_COMPARE(f.store->status(), done);
            QVERIFY(!handedOut().isEmpty());
            last = handedOut().last();
        }
        for (const QImage &picture : handedOut())
            QVERIFY2(!isBare(picture), "the unredacted capture was handed out");
        verifyRedacted(last);
        // Handed out once, not once per press.
        if (!road.endsWith(QLatin1String("drag")))
            QCOMPARE(handedOut().size(), 1);
    }

    void failedReadingRefusesWhatWaited_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("refused");
        const QString why = QStringLiteral(" failed: The screenshot could not be checked for sensitive text. ")
            + CaptureStore::checkAgainText();
        QTest::newRow("history copy") << "history copy" << QStringLiteral("Copy") + why;
        QTest::newRow("editor pin") << "editor pin" << QStringLiteral("Pin") + why;
        QTest::newRow("editor save") << "editor save" << QStringLiteral("Save") + why;
    }

    // The text could not be read: what waited for it hands out nothing, and
    // no save dialog opens.
    void failedReadingRefusesWhatWaited()
    {
        QFETCH(QString, road);
        QFETCH(QString, refused);
        Fixture f(false);
        f.recognizer.setError(QStringLiteral("Tesseract could not start."));
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        f.dialogs.saveAnswers = {f.output.filePath(QStringLiteral("saved.png"))};
        if (road == QLatin1String("history copy"))
            f.store->copyToClipboard(f.store->history().first());
        else if (road == QLatin1String("editor pin"))
            f.store->pinCurrentImage(nullptr, f.editor.annotations());
        else
            f.store->saveCurrentImage(ExportFormat::png, nullptr, f.editor.annotations());
        f.recognizer.finish();
        QCOMPARE(f.store->status(), refused);
        QTest::qWait(50);
        QCOMPARE(f.pasteboard.writes, 0);
        QVERIFY(f.pins.made().isEmpty());
        QCOMPARE(f.dialogs.saveAnswers.size(), 1);
        QVERIFY(!QFile::exists(f.output.filePath(QStringLiteral("saved.png"))));
    }

    void uncheckedCaptureFailsClosed_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("madeWhileRead");
        QTest::addColumn<QString>("done");
        const QList<std::pair<QString, QString>> roads{
            {"history copy", "Copied area capture."},   {"carousel copy", "Copied area capture."},
            {"clipboard copy", "Copied clipboard file."}, {"history drag", ""},
            {"carousel drag", ""},                        {"clipboard drag", ""},
            {"editor copy", "Copied screenshot to clipboard."},
            {"editor pin", "Pinned screenshot above other windows."},
            {"editor save", "Saved saved.png."},           {"export", "Saved saved.tiff."}};
        for (const QString &ending : {QStringLiteral("fails"), QStringLiteral("never answers")}) {
            for (const bool whileRead : {true, false}) {
                for (const auto &[road, done] : roads) {
                    const QString name = road + QStringLiteral(", reading ") + ending
                        + (whileRead ? QStringLiteral(", made while read") : QStringLiteral(", made after"));
                    QTest::newRow(qPrintable(name)) << road << ending << whileRead << done;
                }
            }
        }
    }

    // The reading fails, or never answers and counts as failed at its bound:
    // every hand-out, made while it was read or after, and made again, is
    // refused with the reason and the way on, and nothing shows the capture.
    // Switching automatic redaction off is the user's consent: from then
    // on the capture is handed out and shown as it is.
    void uncheckedCaptureFailsClosed()
    {
        QFETCH(QString, road);
        QFETCH(QString, ending);
        QFETCH(bool, madeWhileRead);
        QFETCH(QString, done);
        RecordingPasteboard clipboard;
        Fixture f(false, &clipboard);
        bool autoRedact = true;
        f.store->shouldAutoRedactCapturedImage = [&autoRedact] { return autoRedact; };
        f.store->startClipboardHistoryMonitoring();
        const bool fails = ending == QLatin1String("fails");
        if (fails)
            f.recognizer.setError(QStringLiteral("The English text recognition data could not be loaded."));
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        HandOutRoads roads(f, clipboard, road);
        if (QTest::currentTestFailed())
            return;
        const QString refused = roads.action() + QStringLiteral(" failed: ")
            + (fails ? CaptureStore::notCheckedText() : CaptureStore::tookTooLongText()) + QLatin1Char(' ')
            + CaptureStore::checkAgainText();
        QCOMPARE(f.store->withheldText(), CaptureStore::checkingText());

        if (madeWhileRead)
            roads.handOut();
        if (fails)
            f.recognizer.finish();
        else
            f.scheduler.advance(CaptureStore::readingBoundMs);
        QCOMPARE(f.recognizer.pending(), fails ? 0 : 1);
        if (!madeWhileRead || roads.isDrag())
            roads.handOut();
        QCOMPARE(f.store->status(), refused);
        // Pressed again: refused again, never handed out bare.
        roads.handOut();
        QCOMPARE(f.store->status(), refused);
        QTest::qWait(50);
        QVERIFY(roads.handedOut().isEmpty());
        roads.verifyNothingShown();
        QCOMPARE(f.store->withheldText(), (fails ? CaptureStore::notCheckedText() : CaptureStore::tookTooLongText())
                                              + QLatin1Char(' ') + CaptureStore::checkAgainText());
        // No save dialog opened.
        QCOMPARE(f.dialogs.saveAnswers.size(), 1);

        autoRedact = false;
        f.store->autoRedactionSwitched();
        QVERIFY(!f.store->history().first().thumbnail.isNull());
        QVERIFY(f.store->withheldText().isEmpty());
        roads.handOut();
        if (roads.isDrag()) {
            QCOMPARE(roads.dragged.last().isEmpty(), false);
        } else {
            QTRY_COMPARE(f.store->status(), done);
        }
        QVERIFY(!roads.handedOut().isEmpty());
        QCOMPARE(roads.handedOut().last().convertToFormat(QImage::Format_RGB32), captureWithAnAddress());
    }

    void uncheckedCaptureIsCheckedAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Redact reads it again") << "redact";
        QTest::newRow("the late answer comes") << "late answer";
    }

    // An unchecked capture read to the end after all (by Redact, or by the
    // answer that came after the bound) is sealed: what waited for the new
    // reading, and what comes after, hands out the redacted picture.
    void uncheckedCaptureIsCheckedAgain()
    {
        QFETCH(QString, how);
        RecordingPasteboard clipboard;
        Fixture f(false, &clipboard);
        const QList<RecognizedTextRegion> lines = f.recognizer.answer.regions;
        if (how == QLatin1String("redact"))
            f.recognizer.setError(QStringLiteral("Text recognition failed."));
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        const CaptureItem entry = f.store->history().first();
        if (how == QLatin1String("redact")) {
            f.recognizer.finish();
            f.recognizer.setLines(lines);
            f.store->smartRedact(&f.editor);
            QCOMPARE(f.store->withheldText(), CaptureStore::checkingText());
            // Waits for this reading as for the first.
            f.store->copyToClipboard(entry);
            QVERIFY(clipboard.images.isEmpty());
        } else {
            f.scheduler.advance(CaptureStore::readingBoundMs);
            f.store->copyToClipboard(entry);
            QVERIFY(f.store->status().startsWith(QStringLiteral("Copy failed: ") + CaptureStore::tookTooLongText()));
        }
        f.recognizer.finish();
        if (how != QLatin1String("redact"))
            f.store->copyToClipboard(entry);
        QTRY_COMPARE(f.store->status(), QStringLiteral("Copied area capture."));
        QCOMPARE(clipboard.images.size(), 1);
        verifyRedacted(clipboard.images.last());
        QVERIFY(f.store->withheldText().isEmpty());
        const QImage thumbnail = f.store->history().first().thumbnail;
        QVERIFY(!thumbnail.isNull());
        QCOMPARE(inkIn(thumbnail.scaled(captureWithAnAddress().size())), 0);
    }

    void failureNamesItsCauseAndTheWayOn_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("automatic");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("redacted");
        const QString notChecked = QStringLiteral("The screenshot could not be checked for sensitive text.");
        const QString turnOff = QStringLiteral("turn off \u201cAuto pixelate sensitive text\u201d in Settings \u2192 Privacy.");
        const QString redact = QStringLiteral(" choose Redact in the editor to check it again, or ") + turnOff;
        const QString missing = QStringLiteral("The English text recognition data (%1) is missing. Install the package "
                                               "tesseract-ocr-eng, then") + redact;
        const QString damaged = QStringLiteral("The English text recognition data (%1) could not be loaded. Reinstall "
                                               "the package tesseract-ocr-eng, then") + redact;
        // Tesseract itself, its data in a folder of the test's own.
        const QString unloaded = QStringLiteral("The media module could not be loaded: libtesseract.so.5: cannot open "
                                                "shared object file. Install what it needs (the README's set-up "
                                                "lists it), start Velmorax again, then")
            + redact;
        QTest::newRow("recognition data missing")
            << "missing" << "fails" << QStringLiteral("Auto pixelate failed: ") + missing
            << notChecked + QLatin1Char(' ') + missing
            << "Not checked: text recognition data missing. Install tesseract-ocr-eng."
            << QStringLiteral("Smart redact failed: ") + missing;
        QTest::newRow("recognition data damaged")
            << "damaged" << "fails" << QStringLiteral("Auto pixelate failed: ") + damaged
            << notChecked + QLatin1Char(' ') + damaged
            << "Not checked: text recognition data unusable. Reinstall tesseract-ocr-eng."
            << QStringLiteral("Smart redact failed: ") + damaged;
        QTest::newRow("recogniser not loaded")
            << "" << "module" << QStringLiteral("Auto pixelate failed: ") + unloaded
            << notChecked + QLatin1Char(' ') + unloaded << "Not checked: the media module could not be loaded."
            << "";
        // What Redact can mend by itself.
        QTest::newRow("reading fails")
            << "" << "fails" << "Auto pixelate failed: Text recognition failed."
            << notChecked + QStringLiteral(" Choose Redact in the editor to check it again, or ") + turnOff
            << "Not checked for sensitive text. Choose Redact in the editor." << "";
        QTest::newRow("reading hangs")
            << "" << "never answers" << "Auto pixelate failed: Checking the screenshot for sensitive text took too long."
            << QStringLiteral("Checking the screenshot for sensitive text took too long. Choose Redact in the editor "
                              "to check it again, or ")
                + turnOff
            << "Not checked: it took too long. Choose Redact in the editor." << "";
    }

    // A reading that failed says why and what to do, in the same words,
    // wherever the capture is refused or withheld: the automatic reading's
    // status, the editor's placeholder, the history's, and every copy,
    // pin, save, export and drag. The language data missing or damaged
    // names the file and the package; Redact with it still missing says so
    // again as soon as Tesseract has looked (the reading's bound never
    // passes here).
    void failureNamesItsCauseAndTheWayOn()
    {
        QFETCH(QString, data);
        QFETCH(QString, ending);
        QFETCH(QString, automatic);
        QFETCH(QString, placeholder);
        QFETCH(QString, caption);
        QFETCH(QString, redacted);
        QTemporaryDir tessdata;
        QVERIFY(tessdata.isValid());
        const QString dataFile = tessdata.filePath(QStringLiteral("eng.traineddata"));
        if (data == QLatin1String("damaged")) {
            QFile damaged(dataFile);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray("Not language data at all.\n").repeated(40));
        }
        const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
        const bool hadPrefix = qEnvironmentVariableIsSet("TESSDATA_PREFIX");
        const auto restorePrefix = qScopeGuard([&] {
            if (hadPrefix)
                qputenv("TESSDATA_PREFIX", prefix);
            else
                qunsetenv("TESSDATA_PREFIX");
        });
        qputenv("TESSDATA_PREFIX", QFile::encodeName(tessdata.path() + QLatin1Char('/')));
        // Outlives the store that reads with it.
        TesseractTextRecognizer tesseract(1);
        RecordingPasteboard clipboard;
        Fixture f(false, &clipboard);
        if (!data.isEmpty())
            f.store->setTextRecognizer(&tesseract);
        else if (ending == QLatin1String("fails"))
            f.recognizer.setError(QStringLiteral("Text recognition failed."));
        else if (ending == QLatin1String("module"))
            f.recognizer.setError(QStringLiteral("The media module could not be loaded: libtesseract.so.5: cannot open "
                                                 "shared object file."),
                                  TextRecognitionFailure::recognizerMissing);
        automatic = automatic.arg(dataFile);
        placeholder = placeholder.arg(dataFile);
        redacted = redacted.arg(dataFile);

        f.store->capture(CaptureMode::area);
        f.scheduler.advance(120);
        QVERIFY(QTest::qWaitFor([&f] { return f.store->status() == QStringLiteral("Captured area."); }, 5000));
        f.scheduler.runNextTurn();
        f.scheduler.runNextTurn();
        if (data.isEmpty() && ending == QLatin1String("never answers"))
            f.scheduler.advance(CaptureStore::readingBoundMs);
        else if (data.isEmpty())
            f.recognizer.finish();
        QTRY_COMPARE(f.store->status(), automatic);
        const CaptureItem entry = f.store->history().first();
        QCOMPARE(f.store->withheldText(), placeholder);
        QCOMPARE(f.store->placeholderText(entry.url), placeholder);
        QCOMPARE(f.store->placeholderCaption(entry.url), caption);

        for (const QString &road : {QStringLiteral("history copy"), QStringLiteral("carousel copy"),
                                    QStringLiteral("history drag"), QStringLiteral("carousel drag"),
                                    QStringLiteral("editor copy"), QStringLiteral("editor pin"),
                                    QStringLiteral("editor save"), QStringLiteral("export")}) {
            HandOutRoads roads(f, clipboard, road);
            roads.handOut();
            QCOMPARE(f.store->status(), roads.action() + QStringLiteral(" failed: ") + placeholder);
            QVERIFY(roads.handedOut().isEmpty());
        }
        if (redacted.isEmpty())
            return;
        // Redact with the data still missing: Tesseract looks again and the
        // answer says so, without waiting for the reading's bound.
        f.store->smartRedact(&f.editor);
        QTRY_COMPARE(f.store->status(), redacted);
        QCOMPARE(f.store->withheldText(), placeholder);
        HandOutRoads again(f, clipboard, QStringLiteral("history copy"));
        again.handOut();
        QCOMPARE(f.store->status(), QStringLiteral("Copy failed: ") + placeholder);
    }

    void canvasShowsNoPixelOfTheCapture_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("while it is read") << "";
        QTest::newRow("after it failed") << "fails";
        QTest::newRow("after it took too long") << "never answers";
    }

    // The editor's canvas, rendered, shows a placeholder with its line while
    // the capture is read and once it could not be checked: none of the
    // capture's white page, blue title bar or black text; once the capture
    // has been read it shows the capture (covered).
    void canvasShowsNoPixelOfTheCapture()
    {
        QFETCH(QString, ending);
        Fixture f(false);
        if (ending == QLatin1String("fails"))
            f.recognizer.setError(QStringLiteral("Text recognition failed."));
        ScreenshotAnnotationCanvas canvas(&f.editor, f.store.get());
        canvas.resize(450, 250);
        const auto shownOfCapture = [&canvas] {
            const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
            int pixels = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    const bool page = c.red() > 245 && c.green() > 245 && c.blue() > 245;
                    const bool title = std::abs(c.red() - 40) < 8 && std::abs(c.green() - 90) < 8 && std::abs(c.blue() - 160) < 8;
                    const bool ink = c.red() < 12 && c.green() < 12 && c.blue() < 12;
                    pixels += page || title || ink ? 1 : 0;
                }
            }
            return pixels;
        };
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shownOfCapture(), 0);
        if (ending == QLatin1String("fails"))
            f.recognizer.finish();
        else if (ending == QLatin1String("never answers"))
            f.scheduler.advance(CaptureStore::readingBoundMs);
        QCOMPARE(shownOfCapture(), 0);
        if (!ending.isEmpty())
            return;
        f.recognizer.finish();
        QVERIFY(shownOfCapture() > 450 * 250 / 4);
    }

    void placeholderWordsAreWholeOnTheCanvas_data()
    {
        QTest::addColumn<QSize>("canvasSize");
        QTest::addColumn<QRectF>("placement");
        QTest::newRow("fitted to the canvas") << QSize(450, 250) << QRectF();
        QTest::newRow("a small capture on a large canvas") << QSize(900, 560) << QRectF(380, 230, 140, 78);
    }

    // The editor's placeholder of a capture that could not be checked, with
    // the longest words the program has for it: whole, on the placeholder's
    // plate and on the canvas, however small the capture.
    void placeholderWordsAreWholeOnTheCanvas()
    {
        QFETCH(QSize, canvasSize);
        QFETCH(QRectF, placement);
        Fixture f(false);
        f.recognizer.setError(QStringLiteral("The English text recognition data "
                                             "(/usr/share/tesseract-ocr/5/tessdata/eng.traineddata) could not be loaded."),
                              TextRecognitionFailure::dataUnloadable);
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        f.recognizer.finish();
        const QString words = f.store->withheldText();
        QVERIFY(words.endsWith(QStringLiteral("Settings \u2192 Privacy.")));
        ScreenshotAnnotationCanvas canvas(&f.editor, f.store.get());
        canvas.resize(canvasSize);
        if (!placement.isEmpty())
            canvas.setImagePlacement(placement);
        const QRectF area(canvas.rect());
        const auto layout = ScreenshotAnnotationCanvas::withheldLayout(canvas.imageRect(), area, words, canvas.font());
        QVERIFY(layout.font.pixelSize() >= 11);
        const QRectF laidOut =
            QFontMetricsF(layout.font).boundingRect(layout.text, Qt::AlignCenter | Qt::TextWordWrap, words);
        QVERIFY2(layout.text.adjusted(-0.5, -0.5, 0.5, 0.5).contains(laidOut),
                 qPrintable(QStringLiteral("the words need %1 × %2 in %3 × %4")
                                .arg(laidOut.width())
                                .arg(laidOut.height())
                                .arg(layout.text.width())
                                .arg(layout.text.height())));
        QVERIFY(layout.plate.contains(layout.text));
        QVERIFY(layout.plate.contains(canvas.imageRect()));
        QVERIFY(area.contains(layout.plate));
        // Drawn so: the canvas shows light words outside the capture's
        // place only where the plate had to grow.
        const QImage shown = canvas.grab().toImage();
        int outside = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (!canvas.imageRect().contains(QPointF(x + 0.5, y + 0.5)) && qGray(shown.pixel(x, y)) > 120)
                    ++outside;
            }
        }
        QCOMPARE(outside > 0, !placement.isEmpty());
    }

    void panelSaysWhy_data()
    {
        QTest::addColumn<bool>("carouselForm");
        QTest::newRow("classic history") << false;
        QTest::newRow("carousel") << true;
    }

    // The history overlay (either form) says where the user is what the
    // status line says out of sight: its placeholder names the check, a
    // copy that waits keeps the overlay open and says so, a refused copy or
    // drag says why.
    void panelSaysWhy()
    {
        QFETCH(bool, carouselForm);
        Fixture f(false);
        f.recognizer.setError(QStringLiteral("Text recognition failed."));
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        StoreCaptureHistorySource source(f.store.get());
        int dismissed = 0;
        CaptureHistoryModel model(carouselForm, &source, nullptr, [&dismissed] { ++dismissed; });
        const CaptureItem entry = f.store->history().first();
        const std::optional<CaptureHistoryCarouselItem> card = carouselEntry(model, entry.url);
        QVERIFY(card);
        const auto copy = [&] {
            if (carouselForm)
                model.copyCarouselItem(*card);
            else
                model.copyCapture(entry);
        };
        QCOMPARE(carouselForm ? model.placeholderText(*card) : model.placeholderText(entry), CaptureStore::checkingText());
        copy();
        QCOMPARE(model.notice(), QStringLiteral("Copy waits until the screenshot is checked for sensitive text..."));
        QCOMPARE(dismissed, 0);
        f.recognizer.finish();
        const QString why = CaptureStore::notCheckedText() + QLatin1Char(' ') + CaptureStore::checkAgainText();
        QCOMPARE(model.notice(), QStringLiteral("Copy failed: ") + why);
        QCOMPARE(carouselForm ? model.placeholderText(*card) : model.placeholderText(entry), why);
        QCOMPARE(model.dragFile(*card), QUrl());
        QCOMPARE(model.notice(), QStringLiteral("Drag failed: ") + why);
        copy();
        QCOMPARE(model.notice(), QStringLiteral("Copy failed: ") + why);
        QCOMPARE(dismissed, 0);
        QCOMPARE(f.pasteboard.writes, 0);
    }

    // A save that waited opens its dialog once the capture has been read:
    // the status line no longer says that it waits (the reading's own
    // sentence does not replace it: the capture was opened from the history
    // meanwhile, so its reading ended for a picture no longer shown).
    void endedWaitLeavesTheStatusLine()
    {
        Fixture f(false);
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        f.store->restore(f.store->history().first());
        QCOMPARE(f.store->withheldText(), CaptureStore::checkingText());
        f.dialogs.saveAnswers.clear();
        f.store->saveCurrentImage(ExportFormat::png, nullptr, f.editor.annotations());
        f.scheduler.advance(300);
        QCOMPARE(f.store->status(), QStringLiteral("Save waits until the screenshot is checked for sensitive text..."));
        f.recognizer.finish();
        QVERIFY(!f.store->status().contains(QStringLiteral("waits")));
    }

    // A capture with nothing sensitive in it waits the same way, then hands
    // out the capture as it is, and its history entry shows it from then on.
    void nothingFoundHandsOutTheCapture()
    {
        Fixture f(false);
        f.recognizer.setLines({});
        captureAndHoldReading(f);
        if (QTest::currentTestFailed())
            return;
        const CaptureItem entry = f.store->history().first();
        QVERIFY(entry.thumbnail.isNull());
        f.store->copyToClipboard(entry);
        QCOMPARE(f.pasteboard.writes, 0);
        f.recognizer.finish();
        QCOMPARE(f.store->status(), QStringLiteral("Copied area capture."));
        const QImage *copied = std::get_if<QImage>(&f.pasteboard.content);
        QVERIFY(copied);
        QCOMPARE(copied->convertToFormat(QImage::Format_RGB32), captureWithAnAddress());
        QVERIFY(!f.store->history().first().thumbnail.isNull());
    }
};

QTEST_MAIN(HandOutsWhileReadingTest)
#include "tst_handouts_while_reading.moc"
