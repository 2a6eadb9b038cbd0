// Every picture of a capture shows what Redact covered, from the moment it
// is covered: the floating preview, the shelf card, the carousel card (of a
// shelf entry and of a history entry) and the history list's preview. The
// real widgets are drawn offscreen over a store on fakes with automatic
// redaction off; what they draw is read back pixel by pixel.
#include "RealCapturePanels.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeScreenshotTool.h"
#include "support/FakeTextRecognizer.h"
#include "support/ManualScheduler.h"

#include "capture/CaptureStore.h"
#include "model/EditorState.h"
#include "overlays/CaptureHistoryCarouselCard.h"
#include "overlays/CaptureHistoryCarouselView.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/ClassicCaptureHistoryPreview.h"
#include "overlays/ClassicCaptureHistoryView.h"
#include "overlays/DynamicQuickCaptureShelfCard.h"
#include "overlays/DynamicQuickCaptureShelfView.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "overlays/StoreCaptureHistorySource.h"
#include "preview/DynamicNotchPresentationState.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Where the capture shows a value: upright green and white stripes 20 px
// wide. Redact pixelates it in cells wider than two stripes, so no cell
// stays pure green; every picture of the bare capture, down to a carousel
// card, still shows pure green in the middle of each stripe.
const QSize captureSize(900, 500);
const QRect valueArea(150, 180, 600, 140);

QImage captureWithAValue()
{
    QImage image(captureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int x = valueArea.left(); x + 20 <= valueArea.right(); x += 40)
        painter.fillRect(QRect(x, valueArea.top(), 20, valueArea.height()), QColor(0, 255, 0));
    return image;
}

// The pure green pixels a widget draws: the value in clear. No chrome of
// ours is that colour.
int valuePixels(QWidget *widget)
{
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (qAlpha(pixel) > 200 && qGreen(pixel) > 200 && qRed(pixel) < 60 && qBlue(pixel) < 60)
                ++count;
        }
    }
    return count;
}

enum class View { floatingPreview, shelfCard, carouselShelfEntry, carouselHistoryEntry, historyListPreview };

bool onNotchedScreen(View view)
{
    return view == View::shelfCard || view == View::carouselShelfEntry;
}

} // namespace

Q_DECLARE_METATYPE(View)

// A store on fakes whose captures come from a screenshot program that
// "takes" the value picture, on a plain or a notched screen, with the real
// panels; automatic redaction is off.
struct SealFixture
{
    explicit SealFixture(bool notched) : panels(screens, scheduler)
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 24, notched ? 32 : 0,
                                                     QStringLiteral("FAKE-1"))};
        screens.pointerLocation = QPointF(200, 200);
        tool.image = captureWithAValue();
        CaptureStore::Services services;
        services.screenshotTool = &tool;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        store = std::make_unique<CaptureStore>(services);
        store->setTextRecognizer(&recognizer);
        store->shouldAutoRedactCapturedImage = [] { return false; };
        store->autoRedactEditorState = [this] { return &editor; };
        store->renderedQuickCaptureImage = [this] { return store->renderedImage(nullptr, editor.annotations()); };
        const QSizeF size(captureSize);
        recognizer.setLines({{QStringLiteral("maria@example.com"),
                              QRectF(valueArea.left() / size.width(), valueArea.top() / size.height(),
                                     valueArea.width() / size.width(), valueArea.height() / size.height())}});
        // Cells three stripes wide.
        editor.setPixelationScale(60);
    }

    // Takes a capture and lets its housekeeping and preview composition run.
    void capture()
    {
        store->capture(CaptureMode::area);
        scheduler.advance(120);
        QVERIFY(QTest::qWaitFor([this] { return store->status() == QStringLiteral("Captured area."); }, 10000));
        scheduler.runNextTurn();
        scheduler.runNextTurn();
        scheduler.advance(120);
        QCOMPARE(store->history().size(), 1);
    }

    QTemporaryDir cache;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    FakeScreenshotTool tool;
    FakeTextRecognizer recognizer;
    RealPanels panels;
    EditorState editor{nullptr};
    std::unique_ptr<CaptureStore> store;
};

class SealedPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void redactShowsOnEveryPicture_data()
    {
        QTest::addColumn<View>("view");
        QTest::newRow("floating preview") << View::floatingPreview;
        QTest::newRow("shelf card") << View::shelfCard;
        QTest::newRow("carousel card of a shelf entry") << View::carouselShelfEntry;
        QTest::newRow("carousel card of a history entry") << View::carouselHistoryEntry;
        QTest::newRow("history list preview") << View::historyListPreview;
    }

    void redactShowsOnEveryPicture()
    {
        QFETCH(View, view);
        SealFixture f(onNotchedScreen(view));
        f.capture();
        if (QTest::currentTestFailed())
            return;

        StoreCaptureHistorySource source(f.store.get());
        CaptureHistoryModel carouselModel(true, &source, nullptr, {});
        CaptureHistoryModel listModel(false, &source, nullptr, {});
        DynamicNotchPresentationState carouselState;
        ScriptedDragStarter drags;
        std::unique_ptr<QWidget> shownView;
        // The widget that draws the capture's picture, as it is now.
        std::function<QWidget *()> picture;
        switch (view) {
        case View::floatingPreview:
            QCOMPARE(f.panels.previews.size(), 1);
            picture = [&f] { return f.panels.previews.first()->view(); };
            break;
        case View::shelfCard:
            QVERIFY(f.panels.shelf);
            f.scheduler.runNextTurn();
            picture = [&f]() -> QWidget * {
                DynamicQuickCaptureShelfView *shelf = f.panels.shelf->view();
                settle(shelf);
                return shelf->cards().size() == 1 ? shelf->cards().first() : nullptr;
            };
            break;
        case View::carouselShelfEntry:
        case View::carouselHistoryEntry: {
            auto *carousel = new CaptureHistoryCarouselView(&carouselModel, &carouselState, &drags);
            shownView.reset(carousel);
            const bool quick = view == View::carouselShelfEntry;
            picture = [carousel, quick]() -> QWidget * {
                const QList<CaptureHistoryCarouselCard *> cards = carousel->cards();
                if (cards.size() != 1 || (cards.first()->item().quick() != nullptr) != quick)
                    return nullptr;
                return cards.first();
            };
            break;
        }
        case View::historyListPreview: {
            auto *list = new ClassicCaptureHistoryView(&listModel);
            shownView.reset(list);
            listModel.appear();
            picture = [list] { return list->preview(); };
            break;
        }
        }
        if (shownView) {
            shownView->resize(shownView->sizeHint().expandedTo(QSize(680, 540)));
            shownView->show();
        }
        QVERIFY(picture());
        QVERIFY2(valuePixels(picture()) > 20, "the bare capture's value does not show to begin with");

        f.store->smartRedact(&f.editor);
        QCOMPARE(f.recognizer.pending(), 1);
        f.recognizer.finish();
        QCOMPARE(f.store->status(), QStringLiteral("Redacted 1 sensitive text area."));
        QVERIFY(picture());
        QCOMPARE(valuePixels(picture()), 0);
    }
};

QTEST_MAIN(SealedPicturesTest)
#include "tst_sealedpictures.moc"
