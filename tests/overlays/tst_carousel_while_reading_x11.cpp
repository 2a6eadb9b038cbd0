// The top-centre history open while a capture is read for sensitive text,
// with the pointer over one of its cards: when the reading ends nothing
// moves under the pointer and the shelf does not open over the carousel; a
// Copy pressed then on the hovered card puts the covered picture on the
// clipboard, and one pressed while the reading runs says on the carousel
// that it waits, then copies. Real store, redaction, overlay and X pointer
// (xdotool); the recogniser answers when told.
#include "capture/RedactedCaptureFixture.h"
#include "support/TestSupport.h"

#include "canvas/LevelRegistry.h"
#include "overlays/CaptureHistoryCarouselCard.h"
#include "overlays/CaptureHistoryCarouselView.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/HistoryNotchActionBar.h"
#include "overlays/StoreCaptureHistorySource.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QToolButton>

using namespace redacted;

namespace {

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

void pointAt(const QPoint &global)
{
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
}

QList<QUuid> ids(const CaptureHistoryCarouselView *view)
{
    QList<QUuid> result;
    for (const CaptureHistoryCarouselCard *card : view->cards())
        result.append(card->item().id());
    return result;
}

// The carousel's notice says `text`, every line of it inside the label,
// the label inside the drawn shell and the panel's window, and clear of
// every card and its bar.
void verifyNoticeIsWhole(CaptureHistoryCarouselView *view, QWidget *panel, const QString &text)
{
    QLabel *notice = view->noticeLabel();
    QTRY_VERIFY(notice->isVisible());
    QTRY_COMPARE(notice->text(), text);
    const QRect inside = notice->contentsRect();
    const QRect words = notice->fontMetrics().boundingRect(inside, int(notice->alignment()) | Qt::TextWordWrap, text);
    QVERIFY2(inside.contains(words), qPrintable(QStringLiteral("the words need %1 × %2, the notice holds %3 × %4")
                                                    .arg(words.width())
                                                    .arg(words.height())
                                                    .arg(inside.width())
                                                    .arg(inside.height())));
    const QRect label = notice->geometry();
    QVERIFY(view->rect().contains(label));
    QVERIFY2(view->hitShape().contains(QRectF(label)), "the notice reaches past the carousel's outline");
    QTRY_VERIFY(panel->geometry().contains(QRect(notice->mapToGlobal(QPoint()), notice->size())));
    for (CaptureHistoryCarouselCard *card : view->cards()) {
        const QRect cardInView(card->mapTo(view, card->cardRect().topLeft()), card->cardRect().size());
        QVERIFY2(!cardInView.intersects(label), "the notice lies over a card");
        QWidget *bar = card->actionBar();
        if (bar->isVisible())
            QVERIFY2(!QRect(bar->mapTo(view, QPoint()), bar->size()).intersects(label), "the notice lies under a bar");
    }
}

QList<CaptureHistoryCarouselCard *> hovering(const CaptureHistoryCarouselView *view)
{
    QList<CaptureHistoryCarouselCard *> result;
    for (CaptureHistoryCarouselCard *card : view->cards()) {
        if (card->isHovering())
            result.append(card);
    }
    return result;
}

// The store of the redaction suites with its clipboard followed, and the
// top-centre history over it (the screen declares a top housing), the
// shelf kept shut while it is open as the application does.
struct CarouselFixture
{
    CarouselFixture() : f(true)
    {
        services.screens = &screens;
        services.scheduler = &f.scheduler;
        services.keys = &keys;
        services.hub = &hub;
        services.levels = &levels;
        f.store->quickShelfHeldBack = [this] { return !history.isNull(); };
        f.store->startClipboardHistoryMonitoring();
    }

    ~CarouselFixture()
    {
        xdotool({"mousemove", "5", "700"});
        if (history)
            history->dismiss(false, nullptr);
    }

    // A capture whose reading is under way, dated a minute ago.
    void captureAndHoldReading()
    {
        f.clock.set(QDateTime::currentDateTimeUtc().addSecs(-60));
        f.store->capture(CaptureMode::area);
        f.scheduler.advance(120);
        QVERIFY(QTest::qWaitFor([this] { return f.store->status() == QStringLiteral("Captured area."); }, 5000));
        f.scheduler.runNextTurn();
        f.scheduler.runNextTurn();
        QCOMPARE(f.recognizer.pending(), 1);
        captureFile = f.store->history().first().url;
    }

    // The capture file itself goes onto the clipboard (copied in a file manager).
    void clipCaptureFile()
    {
        PasteboardContent offer;
        offer.urls = {captureFile};
        f.pasteboard.offer(offer);
        QTRY_VERIFY(!f.store->clipboardHistory().isEmpty());
    }

    void openCarousel()
    {
        qputenv("VELMORAX_SCREEN_TOP_INSET", "32");
        history = new CaptureHistoryOverlayController(new StoreCaptureHistorySource(f.store.get()), services, [] {});
        qunsetenv("VELMORAX_SCREEN_TOP_INSET");
        QVERIFY(history->usesDynamicNotch());
        history->show();
        f.scheduler.runNextTurn();
        view = qobject_cast<CaptureHistoryCarouselView *>(history->view());
        QVERIFY(view);
        QTRY_COMPARE(view->expansion(), 1.0);
    }

    CaptureHistoryCarouselCard *card(bool clipboardEntry) const
    {
        for (CaptureHistoryCarouselCard *card : view->cards()) {
            if (card->item().fileURL() == captureFile && (card->item().clipboard() != nullptr) == clipboardEntry)
                return card;
        }
        return nullptr;
    }

    // Puts the pointer over the card and waits for its bar.
    void hover(CaptureHistoryCarouselCard *card)
    {
        pointAt(card->mapToGlobal(card->cardRect().center()));
        QTRY_VERIFY(card->isHovering());
        QTRY_COMPARE(card->hover(), 1.0);
    }

    void pressCopy(CaptureHistoryCarouselCard *card)
    {
        QToolButton *copy = card->actionBar()->copyButton();
        QVERIFY(copy->isVisible());
        pointAt(copy->mapToGlobal(copy->rect().center()));
        QTest::qWait(50);
        xdotool({"click", "1"});
    }

    // The number of shelves the store showed.
    int shelfShows() const
    {
        int shows = 0;
        for (const auto &shelf : f.panels.shelves) {
            if (shelf)
                shows += shelf->shows;
        }
        return shows;
    }

    redacted::Fixture f;
    QtScreenInfo screens;
    KeyMonitor keys{qApp};
    NotificationHub hub;
    LevelRegistry levels;
    OverlayServices services;
    QPointer<CaptureHistoryOverlayController> history;
    QPointer<CaptureHistoryCarouselView> view;
    QUrl captureFile;
};

} // namespace

class CarouselWhileReadingTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

    void readingEndsUnderThePointer_data()
    {
        QTest::addColumn<bool>("clipped");
        QTest::addColumn<bool>("copyWhileRead");
        QTest::addColumn<QString>("copied");
        QTest::newRow("clipboard entry hovered, Copy after the reading")
            << true << false << "Copied clipboard file.";
        QTest::newRow("history entry hovered, Copy after the reading") << false << false << "Copied area capture.";
        QTest::newRow("clipboard entry hovered, Copy while it is read")
            << true << true << "Copied clipboard file.";
        QTest::newRow("history entry hovered, Copy while it is read") << false << true << "Copied area capture.";
    }

    void readingEndsUnderThePointer()
    {
        QFETCH(bool, clipped);
        QFETCH(bool, copyWhileRead);
        QFETCH(QString, copied);
        CarouselFixture c;
        c.captureAndHoldReading();
        if (clipped)
            c.clipCaptureFile();
        c.openCarousel();
        if (QTest::currentTestFailed())
            return;
        CaptureHistoryCarouselCard *hovered = c.card(clipped);
        QVERIFY(hovered);
        c.hover(hovered);
        const QList<QUuid> before = ids(c.view);
        const int place = before.indexOf(hovered->item().id());

        if (copyWhileRead) {
            c.pressCopy(hovered);
            // The copy waits for the reading and says so where the user looks.
            QTRY_VERIFY(!c.history || c.history->model()->isCopyWaiting());
            QVERIFY2(c.history && !c.history->isClosing(), "the carousel closed on a Copy that is not done");
            c.f.scheduler.advance(300);
            QTRY_VERIFY(c.view->noticeLabel()->isVisible());
            QCOMPARE(c.history->model()->notice(),
                     QStringLiteral("Copy waits until the screenshot is checked for sensitive text..."));
            QVERIFY(!c.history->isClosing());
            QCOMPARE(c.f.pasteboard.writes, 0);
        }

        // The reading ends a minute after the capture, after the clipboard took its file.
        c.f.clock.set(QDateTime::currentDateTimeUtc().addSecs(60));
        c.f.recognizer.finish();

        if (!copyWhileRead) {
            QTest::qWait(200);
            // Nothing moved under the pointer: the same cards in the same
            // places, the bar on the card the pointer is over, and that card
            // showing the covered picture.
            QCOMPARE(ids(c.view), before);
            QCOMPARE(c.view->cards().at(place), hovered);
            QCOMPARE(hovering(c.view), QList<CaptureHistoryCarouselCard *>{hovered});
            QVERIFY(!hovered->item().image().isNull());
            c.pressCopy(hovered);
        }
        QTRY_COMPARE(c.f.store->status(), copied);
        const QImage *picture = std::get_if<QImage>(&c.f.pasteboard.content);
        QVERIFY2(picture, "nothing went onto the clipboard");
        verifyRedacted(*picture);
        QCOMPARE(c.f.pasteboard.writes, 1);
        QTRY_VERIFY(!c.history || c.history->isClosing());
        QCOMPARE(c.shelfShows(), 0);
    }

    void noticeIsWholeUnderTheCards_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("notice");
        const QString turnOff = QStringLiteral("turn off \u201cAuto pixelate sensitive text\u201d in Settings \u2192 Privacy.");
        const QString missing =
            QStringLiteral("The screenshot could not be checked for sensitive text. The English text recognition data "
                           "(/usr/share/tesseract-ocr/5/tessdata/eng.traineddata) is missing. Install the package "
                           "tesseract-ocr-eng, then choose Redact in the editor to check it again, or ")
            + turnOff;
        const QString damaged =
            QStringLiteral("The screenshot could not be checked for sensitive text. The English text recognition data "
                           "(/usr/share/tesseract-ocr/5/tessdata/eng.traineddata) could not be loaded. Reinstall the "
                           "package tesseract-ocr-eng, then choose Redact in the editor to check it again, or ")
            + turnOff;
        const QString checkAgain = QStringLiteral("Choose Redact in the editor to check it again, or ") + turnOff;
        // The longest refusals the program has, and its waits.
        QTest::newRow("Copy refused, recognition data missing")
            << "data missing" << "copy" << QStringLiteral("Copy failed: ") + missing;
        QTest::newRow("drag refused, recognition data damaged")
            << "data damaged" << "drag" << QStringLiteral("Drag failed: ") + damaged;
        QTest::newRow("Copy refused, the reading failed")
            << "fails" << "copy"
            << QStringLiteral("Copy failed: The screenshot could not be checked for sensitive text. ") + checkAgain;
        QTest::newRow("Copy refused, the reading took too long")
            << "never answers" << "copy"
            << QStringLiteral("Copy failed: Checking the screenshot for sensitive text took too long. ") + checkAgain;
        QTest::newRow("drag while the reading runs")
            << "" << "drag"
            << "Drag failed: The screenshot is still being checked for sensitive text. Try again in a moment.";
        QTest::newRow("Copy waits for the reading")
            << "" << "copy" << "Copy waits until the screenshot is checked for sensitive text...";
        // Nothing asked: the hovered card's own words give way to its bar,
        // and the notice says them whole.
        QTest::newRow("failed card hovered, recognition data missing") << "data missing" << "" << missing;
    }

    // The carousel's notice is whole under the cards however long it is:
    // wrapped to the carousel's width, the carousel and its panel grown to
    // hold it, nothing of it under a card or its bar. A card without a
    // picture keeps its own words whole within it, and clear of its bar.
    void noticeIsWholeUnderTheCards()
    {
        QFETCH(QString, ending);
        QFETCH(QString, action);
        QFETCH(QString, notice);
        CarouselFixture c;
        const QString defaultData = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata");
        if (ending == QLatin1String("data missing"))
            c.f.recognizer.setError(QStringLiteral("The English text recognition data (%1) is missing.").arg(defaultData),
                                    TextRecognitionFailure::dataMissing);
        else if (ending == QLatin1String("data damaged"))
            c.f.recognizer.setError(
                QStringLiteral("The English text recognition data (%1) could not be loaded.").arg(defaultData),
                TextRecognitionFailure::dataUnloadable);
        else if (ending == QLatin1String("fails"))
            c.f.recognizer.setError(QStringLiteral("Text recognition failed."));
        c.captureAndHoldReading();
        if (ending == QLatin1String("never answers"))
            c.f.scheduler.advance(CaptureStore::readingBoundMs);
        else if (!ending.isEmpty())
            c.f.recognizer.finish();
        c.openCarousel();
        if (QTest::currentTestFailed())
            return;
        CaptureHistoryCarouselCard *card = c.card(false);
        QVERIFY(card);
        const QRect plainPanel = c.history->panel()->geometry();

        // Not hovered, a card without a picture says why in words that fit it.
        const QString words = card->placeholder();
        QVERIFY(!words.isEmpty());
        const QRectF area = card->placeholderArea();
        const QRectF laidOut =
            QFontMetricsF(card->placeholderFont()).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, words);
        QVERIFY2(area.contains(laidOut), qPrintable(words));
        QVERIFY(QRectF(card->cardRect()).contains(area));
        QCOMPARE(card->placeholderOpacity(), 1.0);

        c.hover(card);
        // Hovered, none of them lies under the bar.
        QVERIFY(card->actionBar()->isVisible());
        QCOMPARE(card->placeholderOpacity(), 0.0);
        if (action == QLatin1String("copy")) {
            c.pressCopy(card);
            if (ending.isEmpty())
                c.f.scheduler.advance(300);
        } else if (action == QLatin1String("drag")) {
            QCOMPARE(c.history->model()->dragFile(card->item()), QUrl());
        }
        verifyNoticeIsWhole(c.view, c.history->panel(), notice);
        if (QTest::currentTestFailed())
            return;
        // The carousel grew downward: it still hangs from the top.
        QCOMPARE(c.history->panel()->geometry().top(), plainPanel.top());
        QVERIFY(!c.history->isClosing());
    }

    // The order the reading's end brought takes its place once the pointer
    // has left the carousel, and the bar follows the pointer.
    void heldOrderFollowsWhenThePointerLeaves()
    {
        CarouselFixture c;
        c.captureAndHoldReading();
        c.clipCaptureFile();
        c.openCarousel();
        if (QTest::currentTestFailed())
            return;
        CaptureHistoryCarouselCard *hovered = c.card(true);
        c.hover(hovered);
        c.f.clock.set(QDateTime::currentDateTimeUtc().addSecs(60));
        c.f.recognizer.finish();
        QVERIFY(c.view->holdsListChange());
        xdotool({"mousemove", "5", "700"});
        QTRY_VERIFY(!c.view->holdsListChange());
        QList<QUuid> listed;
        for (const CaptureHistoryCarouselItem &item : c.history->model()->carouselItems())
            listed.append(item.id());
        QCOMPARE(ids(c.view), listed);
        // The capture's shelf entry now comes first, before the clipboard's.
        QVERIFY(c.view->cards().first()->item().quick());
        QTRY_VERIFY(hovering(c.view).isEmpty());
    }
};

QTEST_MAIN(CarouselWhileReadingTest)
#include "tst_carousel_while_reading_x11.moc"
