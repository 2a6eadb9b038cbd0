// Quick-preview panels and the notch shelf: controllers on notched and plain
// fake screens with the manual scheduler, and their views drawn offscreen.
#include "RealCapturePanels.h"
#include "support/FakeScreenInfo.h"
#include "support/FakeTextRecognizer.h"
#include "support/ManualScheduler.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "capture/CapturePanelFactory.h"
#include "capture/CaptureStore.h"
#include "model/EditorState.h"
#include "overlays/DynamicQuickCaptureShelfCard.h"
#include "overlays/DynamicQuickCaptureShelfController.h"
#include "overlays/DynamicQuickCaptureShelfView.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "preview/DragStarter.h"
#include "preview/DynamicNotchPresentationState.h"
#include "preview/NotchImageActionBar.h"
#include "preview/ScreenshotFileDragSource.h"
#include "preview/SmoothAnimation.h"
#include "preview/DynamicNotchAnimation.h"
#include "preview/DynamicNotchShellView.h"
#include "preview/SymbolActionButton.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Moves a running animation to a fraction of its duration.
void stepTo(QVariantAnimation *animation, qreal fraction)
{
    animation->setCurrentTime(int(std::lround(animation->duration() * fraction)));
}

ScreenDescription plainScreen()
{
    return FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, 0, QStringLiteral("PLAIN"));
}

ScreenDescription notchedScreen(qreal x = 0)
{
    return FakeScreenInfo::screen(QRectF(x, 0, 1440, 900), 24, 32, QStringLiteral("NOTCHED"));
}

QImage picture(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A capture store with the real panels, on a notched fake screen unless the
// test sets other screens.
struct ShelfFixture
{
    ShelfFixture() : panels(screens, scheduler)
    {
        screens.screenList = {notchedScreen()};
        screens.pointerLocation = QPointF(200, 200);
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        store = std::make_unique<CaptureStore>(services);
    }
    void captures(int count)
    {
        for (int i = 0; i < count; ++i) {
            store->simulateCapture();
            scheduler.advance(500);
        }
    }
    QTemporaryDir cache;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    RealPanels panels;
    std::unique_ptr<CaptureStore> store;
};

void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELMORAX_SHOT_DIR");
    if (folder.isEmpty())
        return;
    // Lets the notch shell finish opening first.
    QTest::qWait(450);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class QuickPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    // Classic cards stack upward from the lower-left corner of the visible
    // frame, one level higher each.
    void classicStack()
    {
        FakeScreenInfo screens;
        screens.screenList = {plainScreen()};
        screens.pointerLocation = QPointF(640, 400);
        ManualScheduler scheduler;
        LevelRegistry levels;
        std::vector<std::unique_ptr<QuickCaptureOverlayController>> previews;
        for (int i = 0; i < 3; ++i) {
            previews.push_back(std::make_unique<QuickCaptureOverlayController>(
                picture(QSize(600, 340), Qt::darkCyan), QUrl(), QuickCaptureOverlay::Callbacks{}, screens, scheduler,
                &levels));
            QVERIFY(!previews.back()->usesDynamicNotch());
            previews.back()->show(i);
        }
        for (int i = 0; i < 3; ++i) {
            OverlayPanel *panel = previews.at(i)->panel();
            QCOMPARE(panel->frame(), QRectF(18, 800 - 18 - 189 - i * 197, 356, 189));
            QCOMPARE(panel->level(), 3 + i);
            QVERIFY(panel->isVisible());
            QCOMPARE(panel->title(), QStringLiteral("Velmorax Quick Capture"));
            QVERIFY(!panel->canBecomeKey());
        }
        // Moving down one place animates over 0.16 s and lowers the level.
        previews.at(2)->moveToStackPosition(1, true);
        QCOMPARE(previews.at(2)->panel()->level(), 4);
        QVERIFY(previews.at(2)->panel()->frameAnimation());
        QCOMPARE(previews.at(2)->panel()->frameAnimation()->duration(), 160);
        QCOMPARE(previews.at(2)->panel()->frameAnimation()->endValue().toRect(), QRect(18, 396, 356, 189));
        saveShot(previews.at(0)->view(), QStringLiteral("classic-card"));
    }

    // Each monitor stacks its own previews, from the lower-left corner of
    // its own visible frame: two captures on the left monitor and one on
    // the right leave the right one's preview at the bottom of its stack. A
    // preview that closes lowers only those above it on its monitor, and
    // the previews of a monitor that goes join the stack they move to.
    void stacksPerMonitor()
    {
        ShelfFixture f;
        FakeScreenInfo &screens = f.screens;
        RealPanels &panels = f.panels;
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24, 0, QStringLiteral("LEFT")),
                              FakeScreenInfo::screen(QRectF(1280, 0, 1280, 800), 24, 0, QStringLiteral("RIGHT"))};
        for (const QPointF pointer : {QPointF(640, 400), QPointF(700, 300), QPointF(1900, 400)}) {
            screens.pointerLocation = pointer;
            f.captures(1);
        }
        QCOMPARE(panels.previews.size(), 3);
        const auto place = [](qreal left, int index) { return QRectF(left + 18, 800 - 18 - 189 - index * 197, 356, 189); };
        const auto panel = [&](int i) { return panels.previews.at(i)->panel(); };
        QCOMPARE(panel(0)->frame(), place(0, 0));
        QCOMPARE(panel(1)->frame(), place(0, 1));
        QCOMPARE(panel(2)->frame(), place(1280, 0));
        QCOMPARE(panel(2)->level(), 3);

        // The lowest on the left closes: the other one there moves down, the
        // right one stays.
        panels.previews.at(0)->close();
        QVERIFY(panel(1)->frameAnimation());
        QCOMPARE(panel(1)->frameAnimation()->endValue().toRectF(), place(0, 0));
        QCOMPARE(panel(1)->level(), 3);
        QVERIFY(!panel(2)->frameAnimation()
                || panel(2)->frameAnimation()->endValue().toRectF() == place(1280, 0));
        settle(panel(1));
        QTRY_COMPARE(panel(1)->frame(), place(0, 0));

        // The right monitor goes: its preview stands above the left one's.
        screens.screenList.removeLast();
        screens.pointerLocation = QPointF(640, 400);
        screens.notifyChanged();
        QCOMPARE(panel(1)->frame(), place(0, 0));
        QCOMPARE(panel(2)->frame(), place(0, 1));
        QCOMPARE(panel(2)->level(), 4);
    }

    // A notch-style preview: opens on the next turn, closes 0.28 s after the
    // first close() (a second one is ignored), and replays the opening when
    // shown during the close without escaping it.
    void notchOpenAndClose_data()
    {
        QTest::addColumn<bool>("secondClose");
        QTest::addColumn<bool>("showDuringClose");
        QTest::newRow("one close") << false << false;
        QTest::newRow("second close ignored") << true << false;
        QTest::newRow("show during the close") << false << true;
    }

    void notchOpenAndClose()
    {
        QFETCH(bool, secondClose);
        QFETCH(bool, showDuringClose);
        FakeScreenInfo screens;
        screens.screenList = {plainScreen(), notchedScreen(1280)};
        screens.pointerLocation = QPointF(1500, 300);
        ManualScheduler scheduler;
        LevelRegistry levels;
        int closes = 0;
        QuickCaptureOverlay::Callbacks callbacks;
        callbacks.onClose = [&] { ++closes; };
        QuickCaptureOverlayController preview(picture(QSize(800, 400), Qt::darkRed), QUrl(), callbacks, screens,
                                              scheduler, &levels);
        QVERIFY(preview.usesDynamicNotch());
        QVERIFY(preview.panel()->bypassesWindowManager());
        DynamicNotchPresentationState *state = preview.presentationState();
        preview.show(1);
        QCOMPARE(preview.panel()->frame(), QRectF(1280 + 470, 222, 500, 212));
        QCOMPARE(preview.panel()->level(), 26);
        QVERIFY(!state->isVisible() && !state->isExpanded());
        scheduler.runNextTurn();
        QVERIFY(state->isVisible() && state->isExpanded());

        preview.close();
        QVERIFY(preview.isClosing());
        QVERIFY(!state->isVisible() && !state->isExpanded());
        if (secondClose)
            preview.close();
        if (showDuringClose) {
            preview.show(0);
            scheduler.runNextTurn();
            QVERIFY(state->isExpanded());
        }
        scheduler.advance(279);
        QCOMPARE(closes, 0);
        QVERIFY(preview.panel()->isVisible());
        scheduler.advance(1);
        QCOMPARE(closes, 1);
        QVERIFY(!preview.panel()->isVisible());
        scheduler.advance(1000);
        QCOMPARE(closes, 1);
    }

    // A notch-style preview hidden for a capture closes at once.
    void hiddenNotchPreviewClosesAtOnce()
    {
        FakeScreenInfo screens;
        screens.screenList = {notchedScreen()};
        ManualScheduler scheduler;
        LevelRegistry levels;
        int closes = 0;
        QuickCaptureOverlay::Callbacks callbacks;
        callbacks.onClose = [&] { ++closes; };
        QuickCaptureOverlayController preview(picture(QSize(800, 400), Qt::darkRed), QUrl(), callbacks, screens,
                                              scheduler, &levels);
        preview.show(0);
        scheduler.runNextTurn();
        preview.hideForCapture();
        QVERIFY(!preview.panel()->isVisible());
        preview.close();
        QCOMPARE(closes, 1);
    }

    // Each button runs its own action, then the panel closes; an accepted
    // drag only closes it, a refused one nothing. Tooltips read exactly.
    void previewActions_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("dragAccepted");
        QTest::newRow("copy") << "Copy" << "copy" << false;
        QTest::newRow("copy and save") << "Copy and save" << "copyAndSave" << false;
        QTest::newRow("edit") << "Open in Velmorax" << "edit" << false;
        QTest::newRow("delete") << "Delete screenshot" << "delete" << false;
        QTest::newRow("accepted drag") << "" << "" << true;
        QTest::newRow("refused drag") << "" << "" << false;
    }

    void previewActions()
    {
        QFETCH(QString, help);
        QFETCH(QString, action);
        QFETCH(bool, dragAccepted);
        FakeScreenInfo screens;
        screens.screenList = {plainScreen()};
        ManualScheduler scheduler;
        LevelRegistry levels;
        ScriptedDragStarter drags;
        drags.accept = dragAccepted;
        QStringList log;
        QuickCaptureOverlay::Callbacks callbacks;
        callbacks.onCopy = [&] { log << QStringLiteral("copy"); };
        callbacks.onCopyAndSave = [&] { log << QStringLiteral("copyAndSave"); };
        callbacks.onEdit = [&] { log << QStringLiteral("edit"); };
        callbacks.onDelete = [&] { log << QStringLiteral("delete"); };
        callbacks.onClose = [&] { log << QStringLiteral("close"); };
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/Velmorax-Area-shot.png"));
        QuickCaptureOverlayController preview(picture(QSize(600, 340), Qt::darkCyan), file, callbacks, screens,
                                              scheduler, &levels, &drags);
        preview.show(0);
        QuickCaptureOverlayView *view = preview.view();
        QStringList tips;
        for (PreviewActionButton *button : view->buttons())
            tips << button->toolTip();
        QCOMPARE(tips, (QStringList{QStringLiteral("Copy"), QStringLiteral("Copy and save"),
                                    QStringLiteral("Open in Velmorax"), QStringLiteral("Delete screenshot")}));
        if (!help.isEmpty()) {
            view->setHovering(true);
            settle(view);
            const auto buttons = view->buttons();
            auto found = std::find_if(buttons.begin(), buttons.end(),
                                      [&](PreviewActionButton *button) { return button->toolTip() == help; });
            QVERIFY(found != buttons.end());
            QTest::mouseClick(*found, Qt::LeftButton, {}, QPoint(15, 15));
            QCOMPARE(log, (QStringList{action, QStringLiteral("close")}));
            return;
        }
        // Press and the first move with the button held start the drag.
        ScreenshotFileDragSource *source = view->dragSource();
        QTest::mouseClick(source, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(drags.dragged.isEmpty());
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(20, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(21, 20), source->mapToGlobal(QPointF(21, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(source, &move);
        QCOMPARE(drags.dragged, QList<QUrl>{file});
        QCOMPARE(log, dragAccepted ? QStringList{QStringLiteral("close")} : QStringList());
    }

    // The classic card shows its column only while hovered; the thumbnail
    // fills its frame at any aspect ratio.
    void classicViewLooks_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::newRow("wide") << QSize(1200, 200);
        QTest::newRow("tall") << QSize(200, 1200);
    }

    void classicViewLooks()
    {
        QFETCH(QSize, imageSize);
        QuickCaptureOverlayView view(false, nullptr, picture(imageSize, QColor(200, 30, 30)), QUrl(), {});
        view.resize(QuickCaptureOverlayView::classicSize);
        QWidget *column = view.buttons().first()->parentWidget();
        QVERIFY(!column->isVisibleTo(&view));
        view.setHovering(true);
        settle(&view);
        QVERIFY(column->isVisibleTo(&view));
        QCOMPARE(column->geometry(), QRect(308, 20, 38, 169));
        view.setHovering(false);
        settle(&view);
        QVERIFY(!column->isVisibleTo(&view));

        const QImage shot = view.grab().toImage();
        const QRect thumb = view.thumbnailRect().toRect();
        // Inside the rounded corners, along every edge: the picture, no bars.
        for (QPoint p : {QPoint(thumb.center().x(), thumb.top() + 3), QPoint(thumb.center().x(), thumb.bottom() - 3),
                         QPoint(thumb.left() + 3, thumb.center().y()), QPoint(thumb.right() - 3, thumb.center().y())}) {
            const QColor c = shot.pixelColor(p);
            QVERIFY2(c.red() > 150 && c.green() < 80 && c.alpha() > 240, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
    }

    // The classic column lies over whatever is behind the panel. Its white
    // symbols stand out from the column at 4.5 : 1 or more over a light
    // window as over a dark one.
    void classicButtonsReadableOnAnyBackground_data()
    {
        QTest::addColumn<QColor>("behind");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("light yellow") << QColor(255, 246, 170);
        QTest::newRow("grey") << QColor(128, 128, 128);
        QTest::newRow("black") << QColor(Qt::black);
    }

    void classicButtonsReadableOnAnyBackground()
    {
        QFETCH(QColor, behind);
        QuickCaptureOverlayView view(false, nullptr, picture(QSize(600, 340), Qt::darkBlue), QUrl(), {});
        view.resize(QuickCaptureOverlayView::classicSize);
        view.setHovering(true);
        settle(&view);
        // The panel over the window behind it, as a compositor shows it.
        QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(behind);
        QPainter(&shot).drawImage(0, 0, view.grab().toImage());
        // Relative luminance (WCAG) of a pixel.
        const auto luminance = [](QRgb rgb) {
            const auto linear = [](int channel) {
                const double c = channel / 255.0;
                return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
        };
        for (PreviewActionButton *button : view.buttons()) {
            const QRect frame(button->mapTo(&view, QPoint(0, 0)), button->size());
            double symbol = 0;
            for (int y = frame.top(); y <= frame.bottom(); ++y)
                for (int x = frame.left(); x <= frame.right(); ++x)
                    symbol = std::max(symbol, luminance(shot.pixel(x, y)));
            // The frame's corner lies on the column, clear of the symbol.
            const double column = luminance(shot.pixel(frame.topLeft() + QPoint(2, 2)));
            const double contrast = (symbol + 0.05) / (column + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(button->toolTip()).arg(contrast)));
        }
    }

    // Both flags false: the notch layout draws nothing, though laid out.
    void hiddenNotchViewIsInvisible()
    {
        DynamicNotchPresentationState state;
        QuickCaptureOverlayView view(true, &state, picture(QSize(600, 340), Qt::white), QUrl(), {});
        const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QVERIFY2(qAlpha(shot.pixel(x, y)) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        QVERIFY(!view.dragSource()->isVisibleTo(&view));
        state.setFlags(true, true, DynamicNotchTransition::immediate);
        QVERIFY(view.dragSource()->isVisibleTo(&view));
        const QImage open = view.grab().toImage();
        QVERIFY(qAlpha(open.pixel(250, 100)) == 255);
        // The column is always there, brighter while hovered.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view.buttons().first()->parentWidget()->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.82);
        view.setHovering(true);
        settle(&view);
        QCOMPARE(effect->opacity(), 1.0);
        saveShot(&view, QStringLiteral("notch-preview"));
    }

    // While the shell opens, the widgets of its expanded layer are drawn
    // through the layer's transform, also while they still lie outside the
    // small shell: at no step a painter warning (an empty picture to draw
    // them in).
    void notchOpeningDrawsWithoutWarnings_data()
    {
        QTest::addColumn<bool>("shelf");
        QTest::newRow("quick preview") << false;
        QTest::newRow("shelf") << true;
    }

    void notchOpeningDrawsWithoutWarnings()
    {
        QFETCH(bool, shelf);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter|QWidget::render")));
        DynamicNotchPresentationState state;
        std::unique_ptr<QuickCaptureOverlayView> preview;
        ShelfFixture f;
        DynamicNotchShellView *shell = nullptr;
        if (shelf) {
            f.captures(2);
            shell = f.panels.shelf->view();
        } else {
            preview = std::make_unique<QuickCaptureOverlayView>(true, &state, picture(QSize(600, 340), Qt::white),
                                                                QUrl(), QuickCaptureOverlayView::Callbacks{});
            state.setFlags(true, true, DynamicNotchTransition::open);
            shell = qobject_cast<DynamicNotchShellView *>(preview->notchShell());
        }
        QVERIFY(shell);
        QWidget *drawn = preview ? static_cast<QWidget *>(preview.get()) : shell;
        QCOMPARE(shell->expansionAnimation()->state(), QAbstractAnimation::Running);
        for (int step = 0; step <= 40; ++step) {
            stepTo(shell->expansionAnimation(), step / 40.0);
            stepTo(shell->opacityAnimation(), step / 40.0);
            QVERIFY(!drawn->grab().isNull());
        }
        QVERIFY(shell->isFullyOpen());
    }

    // The notch action bar: four buttons in order with their tooltips, each
    // calling only its own closure.
    void notchActionBar()
    {
        QStringList log;
        NotchImageActionBar bar([&] { log << QStringLiteral("copy"); }, [&] { log << QStringLiteral("save"); },
                                [&] { log << QStringLiteral("edit"); }, [&] { log << QStringLiteral("delete"); });
        bar.resize(292, NotchImageActionBar::barHeight);
        QStringList tips;
        for (NotchImageActionButton *button : bar.buttons()) {
            tips << button->toolTip();
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(12, 12));
        }
        QCOMPARE(tips, (QStringList{QStringLiteral("Copy"), QStringLiteral("Copy and save"),
                                    QStringLiteral("Open in Velmorax"), QStringLiteral("Delete screenshot")}));
        QCOMPARE(log, (QStringList{QStringLiteral("copy"), QStringLiteral("save"), QStringLiteral("edit"),
                                   QStringLiteral("delete")}));
        // A click in the frame's corner, outside the round hit area, does nothing.
        QTest::mouseClick(bar.buttons().first(), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(log.size(), 4);
    }

    // The shelf lists the store's items: 1, 2 and 6 cards placed as the row
    // asks; a new capture scrolls back to the start.
    void shelfLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("cardSize");
        QTest::addColumn<qreal>("firstX");
        QTest::addColumn<qreal>("contentWidth");
        QTest::addColumn<qreal>("viewportHeight");
        // Viewport: x 50 … 450 of the 500-point panel, 54 from its top.
        QTest::newRow("one") << 1 << QSize(292, 124) << 104.0 << 356.0 << 132.0;
        QTest::newRow("two") << 2 << QSize(142, 92) << 82.0 << 358.0 << 104.0;
        QTest::newRow("six") << 6 << QSize(142, 92) << 82.0 << 966.0 << 104.0;
    }

    void shelfLayout()
    {
        QFETCH(int, count);
        QFETCH(QSize, cardSize);
        QFETCH(qreal, firstX);
        ShelfFixture f;
        f.captures(count);
        QVERIFY(f.panels.shelf);
        f.scheduler.runNextTurn();
        DynamicQuickCaptureShelfView *view = f.panels.shelf->view();
        settle(view);
        QCOMPARE(view->cards().size(), count);
        QTEST(DynamicQuickCaptureShelfView::contentWidth(count), "contentWidth");
        QTEST(view->viewportRect().height(), "viewportHeight");
        QCOMPARE(view->cardRect(0), QRectF(QPointF(firstX, 54 + (view->viewportRect().height() - cardSize.height()) / 2),
                                           QSizeF(cardSize)));
        for (int i = 0; i < count; ++i) {
            DynamicQuickCaptureShelfCard *card = view->cards().at(i);
            QCOMPARE(card->cardSize(), cardSize);
            QCOMPARE(card->geometry().topLeft() + card->cardRect().topLeft(), view->cardRect(i).topLeft().toPoint());
            QVERIFY(card->isVisibleTo(view));
            if (i > 0)
                QCOMPARE(view->cardRect(i).left() - view->cardRect(i - 1).right(), 10.0);
        }
        QCOMPARE(view->scrollBar()->maximum(), count == 6 ? 566 : 0);
        OverlayPanel *panel = f.panels.shelf->panel();
        QCOMPARE(panel->frame(), QRectF(470, 0, 500, 212));
        QCOMPARE(panel->title(), QStringLiteral("Velmorax Quick Capture Shelf"));
        saveShot(view, QStringLiteral("shelf-%1").arg(count));

        if (count == 6) {
            // A card across the body's right side (x 450) is cut there: its
            // shadow and picture stay inside the shell, and so do its clicks.
            DynamicQuickCaptureShelfCard *third = view->cards().at(2);
            QVERIFY(view->cardRect(2).right() > 450);
            QVERIFY(!third->mask().isEmpty());
            QCOMPARE(third->mask().translated(third->pos()).boundingRect().right(), 449);
            QVERIFY(view->cards().at(0)->mask().isEmpty());
            view->scrollBar()->setValue(300);
            f.captures(1);
            QCOMPARE(view->scrollAnimation()->state(), QAbstractAnimation::Running);
            QCOMPARE(view->scrollAnimation()->endValue().toInt(), 0);
            QCOMPARE(view->scrollAnimation()->duration(), 180);
            QCOMPARE(view->scrollAnimation()->easingCurve().type(), QEasingCurve::Custom);
        }
    }

    // Hovering a card shows its bar; a card's actions reach the store by id.
    void shelfCardActions()
    {
        ShelfFixture f;
        f.captures(2);
        f.scheduler.runNextTurn();
        DynamicQuickCaptureShelfView *view = f.panels.shelf->view();
        settle(view);
        DynamicQuickCaptureShelfCard *second = view->cards().at(1);
        QVERIFY(!second->actionBar()->isVisibleTo(second));
        second->setHovering(true);
        settle(view);
        QVERIFY(second->actionBar()->isVisibleTo(second));
        QVERIFY(!view->cards().at(0)->actionBar()->isVisibleTo(view->cards().at(0)));
        const QUuid id = f.store->quickPreviewItems().at(1).id;
        const QUrl file = f.store->quickPreviewItems().at(1).fileURL;

        // A refused drag leaves the card; an accepted one drops it, file kept.
        ScreenshotFileDragSource *source = second->dragSource();
        f.panels.drags.accept = false;
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(11, 10), source->mapToGlobal(QPointF(11, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(source, &move);
        QCOMPARE(f.store->quickPreviewItems().size(), 2);
        f.panels.drags.accept = true;
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(10, 10));
        QApplication::sendEvent(source, &move);
        QCOMPARE(f.panels.drags.dragged, (QList<QUrl>{file, file}));
        QCOMPARE(f.store->quickPreviewItems().size(), 1);
        QVERIFY(f.store->quickPreviewItems().first().id != id);
        QVERIFY(QFileInfo::exists(file.toLocalFile()));
        QCOMPARE(view->cards().size(), 1);
    }

    // Hover looks come in and go out over the smooth curve: 0.16 s on a
    // quick preview, 0.14 s on a shelf card, stepped through their animation.
    void hoverMotion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("duration");
        QTest::newRow("classic preview") << "classic" << 160;
        QTest::newRow("notch preview") << "notch" << 160;
        QTest::newRow("shelf card") << "card" << 140;
    }

    void hoverMotion()
    {
        QFETCH(QString, kind);
        QFETCH(int, duration);
        DynamicNotchPresentationState state;
        state.setFlags(true, true, DynamicNotchTransition::immediate);
        std::unique_ptr<QWidget> owner;
        QVariantAnimation *animation = nullptr;
        std::function<void(bool)> hover;
        // The moving part and what it looks like at a given progress.
        std::function<void(qreal)> check;
        if (kind == "card") {
            QuickCapturePreviewItem item(picture(QSize(600, 340), Qt::darkCyan), QUrl(), QDateTime());
            auto *card = new DynamicQuickCaptureShelfCard(item, QSize(142, 92), {}, nullptr);
            owner.reset(card);
            animation = card->hoverAnimation();
            hover = [card](bool on) { card->setHovering(on); };
            check = [card](qreal p) {
                QWidget *bar = card->actionBar();
                QCOMPARE(bar->isVisibleTo(card), p > 0);
                // Slides up from the lower edge, fading in.
                const int rest = card->cardRect().bottom() + 1 - NotchImageActionBar::barHeight;
                QCOMPARE(bar->y(), rest + int(std::lround((1 - p) * NotchImageActionBar::barHeight)));
                QCOMPARE(qobject_cast<QGraphicsOpacityEffect *>(bar->graphicsEffect())->opacity(), p);
            };
        } else {
            auto *view = new QuickCaptureOverlayView(kind == "notch", &state, picture(QSize(600, 340), Qt::darkCyan),
                                                     QUrl(), {});
            owner.reset(view);
            animation = view->hoverAnimation();
            hover = [view](bool on) { view->setHovering(on); };
            const bool notch = kind == "notch";
            check = [view, notch](qreal p) {
                QWidget *column = view->buttonColumn();
                auto *effect = qobject_cast<QGraphicsOpacityEffect *>(column->graphicsEffect());
                if (notch) {
                    // Always there, from 0.82 to full opacity.
                    QVERIFY(column->isVisibleTo(view));
                    QCOMPARE(effect->opacity(), 0.82 + 0.18 * p);
                    return;
                }
                // Fades in, scaling from 0.96 about its leading edge.
                QCOMPARE(column->isVisibleTo(view), p > 0);
                QCOMPARE(effect->opacity(), p);
                const qreal scale = 0.96 + 0.04 * p;
                QCOMPARE(column->geometry(),
                         QRectF(308, 20 + 169 * (1 - scale) / 2, 38 * scale, 169 * scale).toRect());
            };
        }
        check(0);
        hover(true);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->duration(), duration);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::Custom);
        stepTo(animation, 0.5);
        const qreal half = SmoothAnimation::value(0.5);
        QCOMPARE(animation->currentValue().toReal(), half);
        check(half);
        stepTo(animation, 1);
        check(1);
        // Leaving half way in goes back from there.
        hover(false);
        QCOMPARE(animation->startValue().toReal(), 1.0);
        QCOMPARE(animation->endValue().toReal(), 0.0);
        stepTo(animation, 0.25);
        hover(true);
        QCOMPARE(animation->startValue().toReal(), 1 - SmoothAnimation::value(0.25));
        stepTo(animation, 1);
        hover(false);
        stepTo(animation, 1);
        check(0);
    }

    // A change of the list animates over the smooth 0.18 s: a new card comes
    // down into place fading in from 0.96, the others slide and shrink to
    // their new places, a removed card rises and fades and is gone at the
    // end, taking no clicks meanwhile.
    void shelfListMotion()
    {
        ShelfFixture f;
        f.captures(1);
        DynamicQuickCaptureShelfView *view = f.panels.shelf->view();
        settle(view);
        QVERIFY(view->isFullyOpen());
        DynamicQuickCaptureShelfCard *first = view->cards().at(0);
        const QRectF firstWasAt = view->cardRect(0);
        QCOMPARE(firstWasAt.size(), QSizeF(292, 124));

        f.captures(1);
        QVariantAnimation *motion = view->listAnimation();
        QCOMPARE(motion->state(), QAbstractAnimation::Running);
        QCOMPARE(motion->duration(), 180);
        QCOMPARE(motion->easingCurve().type(), QEasingCurve::Custom);
        DynamicQuickCaptureShelfCard *added = view->cards().at(0);
        QCOMPARE(view->cards().at(1), first);
        const auto drawnAt = [view](DynamicQuickCaptureShelfCard *card) {
            return QRectF(card->geometry().topLeft() + card->cardRect().topLeft(), QSizeF(card->cardSize()));
        };
        // At the start: the new card one card height above its place, clear.
        QCOMPARE(added->appearanceOpacity(), 0.0);
        QCOMPARE(added->appearanceScale(), 0.96);
        QCOMPARE(drawnAt(added), view->cardRect(0).translated(0, -92).toRect().toRectF());
        QCOMPARE(drawnAt(first), firstWasAt.toRect().toRectF());
        stepTo(motion, 0.5);
        const qreal p = SmoothAnimation::value(0.5);
        QCOMPARE(added->appearanceOpacity(), p);
        QCOMPARE(drawnAt(first).width(), std::round(292 + (142 - 292) * p));
        stepTo(motion, 1);
        QCOMPARE(drawnAt(added), view->cardRect(0).toRect().toRectF());
        QCOMPARE(drawnAt(first), view->cardRect(1).toRect().toRectF());
        QCOMPARE(added->appearanceOpacity(), 1.0);
        QCOMPARE(added->appearanceScale(), 1.0);

        // Removing the newer one: it leaves, the other grows back into the middle.
        QPointer<DynamicQuickCaptureShelfCard> leaving = added;
        const QRectF leftFrom = drawnAt(added);
        f.store->removeQuickPreviewItemFromShelf(f.store->quickPreviewItems().first().id);
        QCOMPARE(view->cards(), QList<DynamicQuickCaptureShelfCard *>{first});
        QCOMPARE(view->leavingCards(), QList<DynamicQuickCaptureShelfCard *>{added});
        QVERIFY(added->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(motion->state(), QAbstractAnimation::Running);
        stepTo(motion, 0.5);
        QCOMPARE(added->appearanceOpacity(), 1 - p);
        QCOMPARE(drawnAt(added).top(), std::round(leftFrom.top() - 92 * p));
        stepTo(motion, 1);
        QVERIFY(view->leavingCards().isEmpty());
        QCOMPARE(drawnAt(first), view->cardRect(0).toRect().toRectF());
        QCOMPARE(first->cardSize(), QSize(292, 124));
        QTRY_VERIFY(!leaving);
    }

    // While the shell opens and closes, the shelf's cards are drawn inside it
    // (they are hidden widgets until it is fully open); before, nothing shows.
    void shelfCardsGrowWithTheShell()
    {
        ShelfFixture f;
        f.captures(1);
        DynamicQuickCaptureShelfView *view = f.panels.shelf->view();
        QVariantAnimation *grow = view->expansionAnimation();
        QCOMPARE(grow->state(), QAbstractAnimation::Running);
        QVERIFY(!view->cards().first()->isVisibleTo(view));
        grow->setCurrentTime(320);
        view->opacityAnimation()->setCurrentTime(320);
        QVERIFY(!view->isFullyOpen());
        const QImage mid = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The capture is a grey desktop picture: look for its light pixels
        // where the single card lies, inside the still black shell.
        int light = 0;
        const QRect around = view->cardRect(0).toRect().adjusted(-30, -30, 30, 10) & mid.rect();
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                light += qGray(mid.pixel(x, y)) > 90 && qAlpha(mid.pixel(x, y)) > 200;
        QVERIFY2(light > 1000, qPrintable(QString::number(light)));
        settle(view);
        QVERIFY(view->cards().first()->isVisibleTo(view));
    }

    // Two dismisses make one close: onClose once, 0.28 s after the first,
    // then every completion in the order given.
    void shelfDismissals_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("at once") << false;
    }

    // A redacted capture's preview and shelf card drag its redacted file
    // once it is written; before that the drag is refused with a status and
    // the capture file is never dragged in its place.
    void redactedCaptureDrags_data()
    {
        QTest::addColumn<bool>("notched");
        QTest::addColumn<bool>("written");
        QTest::newRow("preview, at once") << false << false;
        QTest::newRow("preview, file written") << false << true;
        QTest::newRow("shelf card, at once") << true << false;
        QTest::newRow("shelf card, file written") << true << true;
    }

    void redactedCaptureDrags()
    {
        QFETCH(bool, notched);
        QFETCH(bool, written);
        ShelfFixture f;
        if (!notched)
            f.screens.screenList = {plainScreen()};
        FakeTextRecognizer recognizer;
        EditorState editor(nullptr);
        f.store->setTextRecognizer(&recognizer);
        f.store->shouldAutoRedactCapturedImage = [] { return true; };
        f.store->autoRedactEditorState = [&] { return &editor; };
        f.store->renderedQuickCaptureImage = [&] { return f.store->renderedImage(nullptr, editor.annotations()); };
        recognizer.setLines({{QStringLiteral("maria@example.com"), QRectF(0.1, 0.3, 0.3, 0.05)}});
        f.store->simulateCapture();
        f.scheduler.runNextTurn();
        f.scheduler.runNextTurn();
        recognizer.finish();
        QCOMPARE(editor.annotations().size(), 1);
        const QUrl captureFile = f.store->history().first().url;
        const QString quickActions = f.cache.path() + QStringLiteral("/Velmorax/QuickActions");
        if (written) {
            QTRY_COMPARE(QDir(quickActions).entryList(QDir::Files).size(), 1);
            QTRY_VERIFY(!f.store->dragFile(f.store->history().first()).isEmpty());
        }

        ScreenshotFileDragSource *source = nullptr;
        if (notched) {
            f.scheduler.runNextTurn();
            DynamicQuickCaptureShelfView *view = f.panels.shelf->view();
            settle(view);
            QCOMPARE(view->cards().size(), 1);
            source = view->cards().first()->dragSource();
        } else {
            QCOMPARE(f.panels.previews.size(), 1);
            source = f.panels.previews.first()->view()->dragSource();
        }
        f.store->setStatus(QStringLiteral("Ready"));
        QTest::mousePress(source, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(11, 10), source->mapToGlobal(QPointF(11, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(source, &move);
        if (!written) {
            QVERIFY(f.panels.drags.dragged.isEmpty());
            QCOMPARE(f.store->status(), QStringLiteral("Drag failed: The redacted screenshot is still being saved. "
                                                       "Try again in a moment."));
            return;
        }
        QCOMPARE(f.panels.drags.dragged.size(), 1);
        const QUrl dragged = f.panels.drags.dragged.first();
        QVERIFY(dragged != captureFile);
        QCOMPARE(QFileInfo(dragged.toLocalFile()).absolutePath(), QFileInfo(quickActions).absoluteFilePath());
        QCOMPARE(f.store->status(), QStringLiteral("Ready"));
    }

    void shelfDismissals()
    {
        QFETCH(bool, animated);
        FakeScreenInfo screens;
        screens.screenList = {notchedScreen()};
        ManualScheduler scheduler;
        LevelRegistry levels;
        QStringList log;
        QuickCaptureShelf::Callbacks callbacks;
        callbacks.onClose = [&] { log << QStringLiteral("onClose"); };
        DynamicQuickCaptureShelfController shelf(nullptr, callbacks, screens, scheduler, &levels);
        shelf.show();
        scheduler.runNextTurn();
        QVERIFY(shelf.presentationState()->isExpanded());
        // Shown again: stays expanded, the frame re-applied in place.
        screens.pointerLocation = QPointF(5000, 5000);
        shelf.show();
        QVERIFY(shelf.presentationState()->isExpanded());
        QCOMPARE(shelf.panel()->frame(), QRectF(470, 0, 500, 212));

        shelf.dismiss(animated, [&] { log << QStringLiteral("first"); });
        if (!animated) {
            QCOMPARE(log, (QStringList{QStringLiteral("onClose"), QStringLiteral("first")}));
            return;
        }
        scheduler.advance(100);
        shelf.dismiss(true, [&] { log << QStringLiteral("second"); });
        shelf.dismiss(true, nullptr);
        scheduler.advance(179);
        QVERIFY(log.isEmpty());
        QVERIFY(shelf.panel()->isVisible());
        scheduler.advance(1);
        QCOMPARE(log, (QStringList{QStringLiteral("onClose"), QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(!shelf.panel()->isVisible());
        scheduler.advance(1000);
        QCOMPARE(log.size(), 3);
    }
};

QTEST_MAIN(QuickPreviewTest)
#include "tst_quickpreview.moc"
