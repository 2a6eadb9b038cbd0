// A capture that becomes the editor's capture again, by any road, comes
// back with its own redactions and without those found on another capture.
// Two captures are taken with automatic redaction on: first a window with an
// e-mail address and a card number, then another with a token and a
// password where the first shows an ordinary line and bare backdrop. Then
// the first becomes current again (the second deleted from its preview or
// its shelf card, removed from the history or the carousel, the first
// restored from either, from the recent captures, from its shelf card or
// from the clipboard history) and is copied, saved or pinned. What is handed
// out must have the first capture's values covered and every other pixel as
// captured. The store, the overlay's model, the sidebar's list and
// Tesseract are real; each picture is read once for the whole suite.
//
// Then, on the scripted recogniser: the user's own drawings stay on that
// road; a capture whose reading is still under way when it comes back gets
// its redactions when the reading ends; what Redact covered comes back too
// and is what every hand-out of the capture shows from then on; and a crop
// keeps covered what it keeps of the values, while the whole capture,
// restored, comes back with its own redactions, not the crop's.
#include "RedactedCaptureFixture.h"

#include "inspector/RecentCaptureRow.h"
#include "inspector/RecentCaptures.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/StoreCaptureHistorySource.h"
#include "platform/media/TesseractTextRecognizer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFont>
#include <QLinearGradient>
#include <QTimer>

#include <memory>

using namespace redacted;

namespace {

// ---- The two windows ---------------------------------------------------------

constexpr QSize windowSize(1000, 600);

struct Line
{
    const char *text;
    int baseline;
    bool sensitive;
};

// The second window's values stand where the first shows an ordinary line
// (y 420) and bare backdrop (y 530).
const QList<Line> firstLines = {
    {"Account settings", 70, false},
    {"Email: jane.doe@example.com", 160, true},
    {"Card 4111 1111 1111 1111", 250, true},
    {"Changes are saved when you close this window.", 420, false},
};
const QList<Line> secondLines = {
    {"Deployment notes", 70, false},
    {"Token sk-live4f9Qa2Lm7Xc1Rb", 420, true},
    {"Password: hunter2-Velvet", 530, true},
};

// Dark text on a light backdrop that changes colour across the window, so
// a redaction anywhere changes pixels.
QImage window(const QList<Line> &lines, qsizetype count)
{
    QImage image(windowSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient backdrop(0, 0, windowSize.width(), windowSize.height());
    backdrop.setColorAt(0, QColor(250, 250, 252));
    backdrop.setColorAt(1, QColor(214, 226, 240));
    painter.fillRect(image.rect(), backdrop);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(12, 12, 16));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    painter.setFont(font);
    for (qsizetype i = 0; i < count && i < lines.size(); ++i)
        painter.drawText(QPoint(60, lines.at(i).baseline), QString::fromLatin1(lines.at(i).text));
    return image;
}

const QImage &firstWindow()
{
    static const QImage image = window(firstLines, firstLines.size());
    return image;
}

const QImage &secondWindow()
{
    static const QImage image = window(secondLines, secondLines.size());
    return image;
}

// Where the first window's values show: the box of each value line's ink
// (found by drawing the lines one by one).
QList<QRect> firstValueBoxes()
{
    QList<QRect> boxes;
    for (qsizetype i = 0; i < firstLines.size(); ++i) {
        if (!firstLines.at(i).sensitive)
            continue;
        const QImage before = window(firstLines, i);
        const QImage after = window(firstLines, i + 1);
        QRect box;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
            }
        }
        boxes.append(box);
    }
    return boxes;
}

// `image` is the first window with its two values covered and nothing else
// changed: no dark ink left in the values, and every pixel away from them
// (beyond the margin a redaction takes around its line) as captured.
void verifyFirstWindowRedacted(const QImage &handedOut)
{
    QVERIFY2(!handedOut.isNull(), "nothing was handed out");
    const QImage image = handedOut.convertToFormat(QImage::Format_RGB32);
    const QImage &original = firstWindow();
    QCOMPARE(image.size(), original.size());
    const QList<QRect> values = firstValueBoxes();
    QCOMPARE(values.size(), 2);
    for (const QRect &value : values) {
        for (int y = value.top(); y <= value.bottom(); ++y) {
            for (int x = value.left(); x <= value.right(); ++x) {
                if (qGray(original.pixel(x, y)) < 90 && qGray(image.pixel(x, y)) < 90)
                    QFAIL(qPrintable(QStringLiteral("the value's ink shows at %1,%2").arg(x).arg(y)));
            }
        }
    }
    // A redaction grows its line by 0.008 of the picture on every side;
    // the recogniser's line box may reach a few pixels past the ink.
    const int marginX = 8 + 12;
    const int marginY = 5 + 12;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool nearValue = std::any_of(values.cbegin(), values.cend(), [&](const QRect &value) {
                return value.adjusted(-marginX, -marginY, marginX, marginY).contains(x, y);
            });
            if (!nearValue && image.pixel(x, y) != original.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("a pixel away from the values was changed at %1,%2").arg(x).arg(y)));
        }
    }
}

// ---- Recognition -------------------------------------------------------------

// Tesseract reads each distinct picture once for the whole suite; every
// later reading of the same pixels is answered from memory, on a later turn
// of the event loop as a real reading would be.
class RememberingRecognizer : public TextRecognizer
{
public:
    using TextRecognizer::recognize;
    void recognize(const QImage &image, const UnderPointer &underPointer, SecondLook secondLook, QObject *guard,
                   Completion done) override
    {
        // A reading with second looks carries more than one without.
        const QByteArray key = keyOf(underPointer.restoredOnto(image)) + (secondLook ? "+" : "");
        if (const auto known = m_readings.constFind(key); known != m_readings.cend()) {
            QTimer::singleShot(0, guard, [done = std::move(done), reading = known.value()] { done(reading); });
            return;
        }
        m_tesseract.recognize(image, underPointer, std::move(secondLook), guard, [this, key, done = std::move(done)](const TextRecognition &reading) {
            if (!reading.error)
                m_readings.insert(key, reading);
            done(reading);
        });
    }

    void prepare() override { m_tesseract.prepare(); }

private:
    static QByteArray keyOf(const QImage &image)
    {
        const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height()));
        for (int y = 0; y < pixels.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(pixels.constScanLine(y)), pixels.width() * 4));
        return hash.result();
    }

    TesseractTextRecognizer m_tesseract;
    QHash<QByteArray, TextRecognition> m_readings;
};

RememberingRecognizer &recognizer()
{
    static RememberingRecognizer shared;
    return shared;
}

// ---- Roads and hand-outs -----------------------------------------------------

enum class Road {
    deleteFromPreview,
    deleteFromShelf,
    removeFromHistoryThenOpen,
    removeFromCarouselThenOpen,
    restoreFromHistory,
    restoreFromCarousel,
    restoreFromRecentCaptures,
    openShelfCard,
    openFromClipboardHistory,
};

enum class HandOut { copy, save, pin };

bool onShelf(Road road)
{
    return road == Road::deleteFromShelf || road == Road::restoreFromCarousel || road == Road::openShelfCard;
}

// Every road by which an earlier capture becomes the editor's again.
const QList<std::pair<const char *, Road>> &roads()
{
    static const QList<std::pair<const char *, Road>> all{
        {"newest deleted from its preview", Road::deleteFromPreview},
        {"newest deleted from its shelf card", Road::deleteFromShelf},
        {"newest removed from the history, earlier opened there", Road::removeFromHistoryThenOpen},
        {"newest removed from the carousel, earlier opened there", Road::removeFromCarouselThenOpen},
        {"restored from the history", Road::restoreFromHistory},
        {"restored from its carousel card", Road::restoreFromCarousel},
        {"restored from the recent captures", Road::restoreFromRecentCaptures},
        {"opened from its shelf card", Road::openShelfCard},
        {"its file opened from the clipboard history", Road::openFromClipboardHistory},
    };
    return all;
}

// What the status line says once the capture is back by `road`.
QString statusAfter(Road road)
{
    switch (road) {
    case Road::deleteFromPreview:
    case Road::deleteFromShelf:
        return QStringLiteral("Deleted screenshot.");
    case Road::removeFromHistoryThenOpen:
    case Road::removeFromCarouselThenOpen:
    case Road::restoreFromHistory:
    case Road::restoreFromRecentCaptures:
        return QStringLiteral("Restored area capture.");
    case Road::restoreFromCarousel:
        return QStringLiteral("Restored recent capture.");
    case Road::openShelfCard:
        return QString();
    case Road::openFromClipboardHistory:
        return QStringLiteral("Opened clipboard file.");
    }
    return QString();
}

QImage pasted(const FakePasteboard &pasteboard)
{
    const QImage *image = std::get_if<QImage>(&pasteboard.content);
    return image ? *image : QImage();
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(HandOut)

class CaptureComesBackTest : public QObject
{
    Q_OBJECT

    // Takes a capture of the address picture on the scripted recogniser,
    // with its reading held: housekept, its text not read yet.
    static void captureHeld(Fixture &f, bool autoRedact)
    {
        f.clock.advance(1000);
        f.store->shouldAutoRedactCapturedImage = [autoRedact] { return autoRedact; };
        f.store->capture(CaptureMode::area);
        f.scheduler.advance(120);
        QVERIFY(QTest::qWaitFor([&] { return f.store->status() == QStringLiteral("Captured area."); }, 10000));
        f.scheduler.runNextTurn();
        f.scheduler.runNextTurn();
    }

    // Takes a capture of `image` and waits until automatic redaction has
    // covered its values and its preview is shown.
    static void captureAndRedact(Fixture &f, const QImage &image)
    {
        f.clock.advance(1000); // a capture file name of its own
        f.tool.image = image;
        f.store->capture(CaptureMode::area);
        f.scheduler.advance(120);
        QVERIFY(QTest::qWaitFor([&] { return f.store->status() == QStringLiteral("Captured area."); }, 10000));
        f.scheduler.runNextTurn();
        f.scheduler.runNextTurn();
        QDeadlineTimer deadline(180000);
        while (!f.store->status().startsWith(QLatin1String("Auto-pixelated")) && !deadline.hasExpired()) {
            QVERIFY2(!f.store->status().contains(QLatin1String("failed")), qPrintable(f.store->status()));
            QTest::qWait(20);
        }
        QCOMPARE(f.store->status(), QStringLiteral("Auto-pixelated 2 sensitive text areas."));
    }

    // Brings the earlier capture `first` back by `road` while `second`, the
    // newest, is current; the status line then speaks of that road, never of
    // the capture before.
    static void comeBack(Fixture &f, Road road, const CaptureItem &first, const CaptureItem &second)
    {
        StoreCaptureHistorySource source(f.store.get());
        // The shelf card and the carousel entry of a capture.
        const auto cardOf = [&f](const QUrl &url) {
            const QList<QuickCapturePreviewItem> cards = f.store->quickPreviewItems();
            const auto card = std::find_if(cards.cbegin(), cards.cend(),
                                           [&url](const QuickCapturePreviewItem &item) { return item.fileURL == url; });
            return card == cards.cend() ? QUuid() : card->id;
        };
        const auto entryOf = [](const CaptureHistoryModel &model, const QUrl &url) {
            const QList<CaptureHistoryCarouselItem> entries = model.carouselItems();
            const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                            [&url](const CaptureHistoryCarouselItem &item) { return item.fileURL() == url; });
            return entry == entries.cend() ? std::nullopt : std::optional<CaptureHistoryCarouselItem>(*entry);
        };

        switch (road) {
        case Road::deleteFromPreview:
            QCOMPARE(f.panels.overlays.size(), 2);
            QCOMPARE(f.panels.overlays.last()->fileURL, second.url);
            f.panels.overlays.last()->callbacks.onDelete();
            break;
        case Road::deleteFromShelf:
            QVERIFY(f.panels.shelves.last());
            QVERIFY(!cardOf(second.url).isNull());
            f.panels.shelves.last()->callbacks.onDelete(cardOf(second.url));
            break;
        case Road::removeFromHistoryThenOpen: {
            CaptureHistoryModel model(false, &source, nullptr, {});
            model.removeItem(second);
            QVERIFY(f.store->currentImage().isNull());
            model.openCapture(first);
            break;
        }
        case Road::removeFromCarouselThenOpen: {
            CaptureHistoryModel model(true, &source, nullptr, {});
            QVERIFY(entryOf(model, second.url) && entryOf(model, first.url));
            model.removeItem(*entryOf(model, second.url));
            model.openCarouselItem(*entryOf(model, first.url));
            break;
        }
        case Road::restoreFromHistory: {
            CaptureHistoryModel model(false, &source, nullptr, {});
            model.openCapture(first);
            break;
        }
        case Road::restoreFromCarousel: {
            CaptureHistoryModel model(true, &source, nullptr, {});
            const std::optional<CaptureHistoryCarouselItem> entry = entryOf(model, first.url);
            QVERIFY(entry && entry->quick());
            model.openCarouselItem(*entry);
            break;
        }
        case Road::restoreFromRecentCaptures: {
            InspectorContext context;
            context.captureStore = f.store.get();
            RecentCaptures recent(context);
            QCOMPARE(recent.rows().size(), 2);
            QCOMPARE(recent.rows().at(1)->item().url, first.url);
            recent.rows().at(1)->click();
            break;
        }
        case Road::openShelfCard:
            QVERIFY(f.panels.shelves.last());
            QVERIFY(!cardOf(first.url).isNull());
            f.panels.shelves.last()->callbacks.onEdit(cardOf(first.url));
            break;
        case Road::openFromClipboardHistory:
            f.store->restore(ClipboardHistoryItem(first.url.fileName(), QDateTime::currentDateTime(), QImage(),
                                                  ClipboardHistoryPayload::fromFile(first.url)));
            break;
        }
        QCOMPARE(f.store->currentURL(), first.url);
        QCOMPARE(f.store->status(), statusAfter(road));
    }

private slots:
    void initTestCase()
    {
        // Both windows are read up front, so no row waits on a cold engine.
        for (const QImage *image : {&firstWindow(), &secondWindow()}) {
            std::optional<TextRecognition> reading;
            QObject guard;
            recognizer().recognize(*image, &guard, [&](const TextRecognition &r) { reading = r; });
            QVERIFY(QTest::qWaitFor([&] { return reading.has_value(); }, 180000));
            QVERIFY2(!reading->error, qPrintable(reading->error.value_or(QString())));
        }
    }

    void comesBackWithItsOwnRedactions_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<HandOut>("handOut");
        const QList<std::pair<const char *, HandOut>> handOuts{
            {"copy", HandOut::copy}, {"save", HandOut::save}, {"pin", HandOut::pin}};
        for (const auto &[roadName, road] : roads()) {
            for (const auto &[handOutName, handOut] : handOuts)
                QTest::addRow("%s, %s", roadName, handOutName) << road << handOut;
        }
    }

    void comesBackWithItsOwnRedactions()
    {
        QFETCH(Road, road);
        QFETCH(HandOut, handOut);
        Fixture f(onShelf(road));
        f.store->setTextRecognizer(&recognizer());
        captureAndRedact(f, firstWindow());
        if (QTest::currentTestFailed())
            return;
        const CaptureItem first = f.store->history().first();
        captureAndRedact(f, secondWindow());
        if (QTest::currentTestFailed())
            return;
        const CaptureItem second = f.store->history().first();
        QVERIFY(second.url != first.url);
        QCOMPARE(f.store->currentURL(), second.url);

        comeBack(f, road, first, second);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.store->currentURL(), first.url);

        QImage handedOut;
        switch (handOut) {
        case HandOut::copy:
            f.store->copyCurrentImage(nullptr, f.editor.annotations());
            QCOMPARE(f.store->status(), QStringLiteral("Copied screenshot to clipboard."));
            handedOut = pasted(f.pasteboard);
            break;
        case HandOut::save: {
            const QString path = f.output.filePath(QStringLiteral("saved.png"));
            f.dialogs.saveAnswers = {path};
            f.store->saveCurrentImage(ExportFormat::png, nullptr, f.editor.annotations());
            QTRY_COMPARE_WITH_TIMEOUT(f.store->status(), QStringLiteral("Saved saved.png."), 30000);
            handedOut = QImage(path);
            break;
        }
        case HandOut::pin:
            f.store->pinCurrentImage(nullptr, f.editor.annotations());
            QCOMPARE(f.pins.made().size(), 1);
            handedOut = f.pins.made().first().image.bitmap();
            break;
        }
        verifyFirstWindowRedacted(handedOut);
    }

    // The user's arrow drawn over the newest capture stays when it is
    // deleted and the earlier one comes back; the redaction found on the
    // newest goes, the earlier one's own comes back.
    void drawingsStayOtherRedactionsGo()
    {
        Fixture f(false);
        captureHeld(f, true);
        f.recognizer.finish();
        const QList<AnnotationElement> earlier = f.editor.annotations();
        QCOMPARE(earlier.size(), 1);
        f.recognizer.setLines({{QStringLiteral("sk-live4f9Qa2Lm7Xc1Rb"), QRectF(0.5, 0.8, 0.3, 0.05)}});
        captureHeld(f, true);
        f.recognizer.finish();
        QCOMPARE(f.editor.annotations().size(), 1);
        const QUuid newestRedaction = f.editor.annotations().first().id;
        f.editor.commitAnnotation(AnnotationTool::arrow, QRectF(0.1, 0.6, 0.3, 0.2), std::nullopt, {});
        const AnnotationElement arrow = f.editor.annotations().last();

        QCOMPARE(f.panels.overlays.size(), 2);
        f.panels.overlays.last()->callbacks.onDelete();
        QCOMPARE(f.store->currentURL(), f.store->history().first().url);
        QCOMPARE(f.editor.annotations(), (QList<AnnotationElement>{earlier.first(), arrow}));
        QVERIFY(!f.editor.annotation(newestRedaction));
    }

    // Undo takes back the user's own last step after any road back: the
    // arrow drawn before the earlier capture came back goes, the redaction
    // that came back with it stays, and the copy keeps the address covered.
    void undoAfterComingBackTakesTheUsersStep_data()
    {
        QTest::addColumn<Road>("road");
        for (const auto &[name, road] : roads())
            QTest::newRow(name) << road;
    }

    void undoAfterComingBackTakesTheUsersStep()
    {
        QFETCH(Road, road);
        Fixture f(onShelf(road));
        captureHeld(f, true);
        f.recognizer.finish();
        const CaptureItem first = f.store->history().first();
        const QList<AnnotationElement> own = f.editor.annotations();
        QCOMPARE(own.size(), 1);
        f.recognizer.setLines({{QStringLiteral("sk-live4f9Qa2Lm7Xc1Rb"), QRectF(0.5, 0.8, 0.3, 0.05)}});
        captureHeld(f, true);
        f.recognizer.finish();
        const CaptureItem second = f.store->history().first();
        QCOMPARE(f.store->status(), QStringLiteral("Auto-pixelated 1 sensitive text area."));
        f.editor.commitAnnotation(AnnotationTool::arrow, QRectF(0.1, 0.6, 0.3, 0.2), std::nullopt, {});

        comeBack(f, road, first, second);
        if (QTest::currentTestFailed())
            return;
        f.editor.undoAnnotation();
        QCOMPARE(f.editor.annotations(), own);
        f.store->copyCurrentImage(nullptr, f.editor.annotations());
        verifyRedacted(pasted(f.pasteboard));
    }

    // Undo right after Redact takes back what Redact covered, one area per
    // press as every annotation: that is the user's own last step, and the
    // editor's hand-outs draw what the editor shows. The capture's sealed
    // picture, which its preview and history entry have shown covered,
    // stays covered, and the capture brings the redaction back when it
    // comes back.
    void undoAfterRedactTakesItBack()
    {
        Fixture f(false);
        captureHeld(f, false);
        const CaptureItem entry = f.store->history().first();
        f.store->smartRedact(&f.editor);
        f.recognizer.finish();
        QCOMPARE(f.store->status(), QStringLiteral("Redacted 1 sensitive text area."));
        const QList<AnnotationElement> redactions = f.editor.annotations();
        QCOMPARE(redactions.size(), 1);

        f.editor.undoAnnotation();
        QVERIFY(f.editor.annotations().isEmpty());
        f.store->copyCurrentImage(nullptr, f.editor.annotations());
        QCOMPARE(inkIn(pasted(f.pasteboard)), inkIn(captureWithAnAddress()));
        f.store->copyToClipboard(entry);
        verifyRedacted(pasted(f.pasteboard));

        f.store->restore(entry);
        QCOMPARE(f.editor.annotations(), redactions);
    }

    // The earlier capture comes back while its text is still being read:
    // the redactions land in the editor when the reading ends, so the copy
    // that follows has them.
    void comesBackBeforeItsReadingEnds()
    {
        Fixture f(false);
        captureHeld(f, true);
        QCOMPARE(f.recognizer.pending(), 1);
        const QUrl earlier = f.store->currentURL();
        f.tool.image = firstWindow();
        captureHeld(f, false);
        QCOMPARE(f.panels.overlays.size(), 1);
        f.panels.overlays.last()->callbacks.onDelete();
        QCOMPARE(f.store->currentURL(), earlier);

        f.recognizer.finish();
        QCOMPARE(f.editor.annotations().size(), 1);
        f.store->copyCurrentImage(nullptr, f.editor.annotations());
        verifyRedacted(pasted(f.pasteboard));
    }

    // Without automatic redaction, Redact covers the capture in the
    // editor: its preview, its history entry and its drag-out hand out the
    // covered picture from then on, its thumbnail shows it, and when it comes
    // back after the next capture is deleted, the redaction comes with it.
    void redactedByRequestComesBackAndHandsOutCovered()
    {
        Fixture f(false);
        captureHeld(f, false);
        f.scheduler.advance(120); // the composition for the preview's copy is stored
        const CaptureItem entry = f.store->history().first();
        const QImage bareThumbnail = entry.thumbnail;
        f.store->smartRedact(&f.editor);
        f.recognizer.finish();
        QCOMPARE(f.store->status(), QStringLiteral("Redacted 1 sensitive text area."));
        const QList<AnnotationElement> redactions = f.editor.annotations();
        QCOMPARE(redactions.size(), 1);

        QCOMPARE(f.panels.overlays.size(), 1);
        f.panels.overlays.first()->callbacks.onCopy();
        verifyRedacted(pasted(f.pasteboard));
        f.store->copyToClipboard(entry);
        QCOMPARE(f.store->status(), QStringLiteral("Copied area capture."));
        verifyRedacted(pasted(f.pasteboard));
        QVERIFY(f.store->history().first().thumbnail != bareThumbnail);
        QTRY_VERIFY(!f.store->dragFile(entry).isEmpty());
        verifyRedacted(QImage(f.store->dragFile(entry).toLocalFile()));

        f.tool.image = firstWindow();
        captureHeld(f, false);
        QVERIFY(f.editor.annotations().isEmpty());
        f.panels.overlays.last()->callbacks.onDelete();
        QCOMPARE(f.store->currentURL(), entry.url);
        QCOMPARE(f.editor.annotations(), redactions);
        f.store->pinCurrentImage(nullptr, f.editor.annotations());
        QCOMPARE(f.pins.made().size(), 1);
        verifyRedacted(f.pins.made().first().image.bitmap());
    }

    void aCropKeepsTheValuesCovered_data()
    {
        QTest::addColumn<QRect>("crop"); // pixels of the 900 × 500 capture
        QTest::addColumn<int>("kept");
        QTest::newRow("around the address") << QRect(60, 150, 600, 200) << 1;
        QTest::newRow("through the address") << QRect(300, 100, 500, 300) << 1;
        QTest::newRow("beside the address") << QRect(500, 260, 300, 200) << 0;
    }

    void aCropKeepsTheValuesCovered()
    {
        QFETCH(QRect, crop);
        QFETCH(int, kept);
        Fixture f(false);
        captureHeld(f, true);
        f.recognizer.finish();
        const CaptureItem entry = f.store->history().first();
        const QList<AnnotationElement> found = f.editor.annotations();
        QCOMPARE(found.size(), 1);
        f.editor.commitAnnotation(AnnotationTool::arrow, QRectF(0.7, 0.1, 0.2, 0.2), std::nullopt, {});

        // As the canvas crops: the store's crop, then what stays of the annotations.
        const QList<AnnotationElement> drawn = f.editor.annotations();
        f.store->cropCurrentImage(QRectF(crop.x() / 900.0, crop.y() / 500.0, crop.width() / 900.0,
                                         crop.height() / 500.0));
        QCOMPARE(f.store->status(), QStringLiteral("Cropped screenshot."));
        f.editor.setAnnotations(f.store->annotationsKeptThroughCrop(drawn));
        QCOMPARE(f.editor.annotations().size(), kept);
        f.store->copyCurrentImage(nullptr, f.editor.annotations());
        const QImage cropped = pasted(f.pasteboard).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(cropped.size(), crop.size());
        const QRect address = sensitiveArea.intersected(crop).translated(-crop.topLeft());
        for (int y = address.top(); y <= address.bottom(); ++y) {
            for (int x = address.left(); x <= address.right(); ++x) {
                if (qGray(cropped.pixel(x, y)) < 40)
                    QFAIL(qPrintable(QStringLiteral("the address shows at %1,%2 of the crop").arg(x).arg(y)));
            }
        }

        f.store->restore(entry);
        QCOMPARE(f.editor.annotations(), found);
        f.store->copyCurrentImage(nullptr, f.editor.annotations());
        verifyRedacted(pasted(f.pasteboard));
    }
};

QTEST_MAIN(CaptureComesBackTest)
#include "tst_capture_comes_back.moc"
