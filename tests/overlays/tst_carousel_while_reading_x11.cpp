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
