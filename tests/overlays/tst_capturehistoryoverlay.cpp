// The capture-history overlay: its two forms, the opening and closing
// protocol on stepped timers, the key table with synthetic keys, and the
// classic and top-centre bodies.
#include "support/FakeCaptureHistorySource.h"
#include "support/FakeScreenInfo.h"
#include "support/ManualScheduler.h"
#include "support/RecordingEditorPresenter.h"

#include "canvas/LevelRegistry.h"
#include "overlays/CaptureHistoryCarouselCard.h"
#include "overlays/CaptureHistoryCarouselView.h"
#include "overlays/CaptureHistoryModel.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/ClassicCaptureHistoryPreview.h"
#include "overlays/ClassicCaptureHistoryRow.h"
#include "overlays/ClassicCaptureHistoryView.h"
#include "overlays/HistoryNotchActionBar.h"
#include "overlays/OverlayLook.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"
#include "preview/DynamicNotchPresentationState.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

struct Fixture
{
    FakeScreenInfo screens;
    ManualScheduler scheduler;
    KeyMonitor keys{qApp};
    NotificationHub hub;
    LevelRegistry levels;
    RecordingEditorPresenter editor;
    QStringList log;
    int closes = 0;
    FakeCaptureHistorySource *source = new FakeCaptureHistorySource;
    QPointer<CaptureHistoryOverlayController> controller;

    explicit Fixture(bool notch, int captures = 3)
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 30, notch ? 32 : 0)};
        screens.pointerLocation = QPointF(700, 400);
        const QStringList titles{"one", "two", "three"};
        for (int i = 0; i < captures; ++i)
            source->historyList.append(
                FakeCaptureHistorySource::capture(titles.at(i), CaptureMode::area, titles.at(i) + ".png", i + 1));
        OverlayServices services;
        services.screens = &screens;
        services.scheduler = &scheduler;
        services.keys = &keys;
        services.hub = &hub;
        services.levels = &levels;
        services.editor = &editor;
        editor.onShow = [this] { log << "showEditor"; };
        controller = new CaptureHistoryOverlayController(source, services, [this] {
            ++closes;
            log << "onClose";
        });
    }
    ~Fixture()
    {
        delete controller.data();
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : controller->panel();
        QTest::keyClick(target, Qt::Key(qtKey), modifiers);
    }
    // Shows the top-centre form and lets its opening run to the end.
    CaptureHistoryCarouselView *openCarousel()
    {
        controller->show();
        scheduler.runNextTurn();
        auto *view = qobject_cast<CaptureHistoryCarouselView *>(controller->view());
        view->expansionAnimation()->setCurrentTime(view->expansionAnimation()->duration());
        view->opacityAnimation()->setCurrentTime(view->opacityAnimation()->duration());
        return view;
    }
    bool deleted()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller.isNull();
    }
};

} // namespace

class TestCaptureHistoryOverlay : public QObject
{
    Q_OBJECT

private slots:
    void formIsFixedAtConstruction_data();
    void formIsFixedAtConstruction();
    void classicShowFadesInAndTakesKeys();
    void notchOpensOnTheNextTurn();
    void newCompletionReplacesThePendingOne();
    void classicCloseTwiceReportsOnce();
    void notchToggleStillClosesAndReports();
    void animatedClassicDismissFadesThenFinishesInOrder();
    void keyTable_data();
    void keyTable();
    void returnRestoresBeforeClosing();
    void keysDuringCollapseAreNotHandled();
    void lettersReachTheSearchField();
    void classicBody();
    void classicTrashVersusDelete();
    void notchBodyLayoutAndScroll();
    void notchCardHoverAndActions();
    void screenshots();
};

void TestCaptureHistoryOverlay::formIsFixedAtConstruction_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<int>("level");
    QTest::addColumn<QSize>("initialSize");
    QTest::newRow("classic") << false << 3 << QSize(660, 520);
    QTest::newRow("notch") << true << 25 << QSize(218, 38);
}

void TestCaptureHistoryOverlay::formIsFixedAtConstruction()
{
    QFETCH(bool, notch);
    QFETCH(int, level);
    QFETCH(QSize, initialSize);
    Fixture f(notch);
    QCOMPARE(f.controller->usesDynamicNotch(), notch);
    QCOMPARE(f.controller->panel()->title(), QString("Velmorax Capture History"));
    QCOMPARE(f.controller->panel()->level(), level);
    QVERIFY(f.controller->panel()->canBecomeKey());
    QVERIFY(!f.controller->panel()->bypassesWindowManager());
    QCOMPARE(f.controller->panel()->size(), initialSize);
    // The pointer moving to another screen later changes nothing.
    f.screens.screenList.first().safeAreaTop = notch ? 0 : 32;
    f.controller->show();
    QCOMPARE(f.controller->usesDynamicNotch(), notch);
}

void TestCaptureHistoryOverlay::classicShowFadesInAndTakesKeys()
{
    Fixture f(false);
    f.controller->show();
    // The 660 × 520 card with its 8-point margin, centred, its top 76 below
    // the top of the visible frame (30 panel).
    QCOMPARE(f.controller->panel()->frame(), QRectF(382, 106, 676, 536));
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    QCOMPARE(view->geometry(), QRect(0, 0, 676, 536));
    QCOMPARE(view->card()->geometry(), QRect(8, 8, 660, 520));
    QVERIFY(f.controller->panel()->isVisible());
    QVERIFY(f.controller->hasKeyMonitor());
    QCOMPARE(f.controller->fadeAnimation()->duration(), 160);
    QCOMPARE(f.controller->fadeAnimation()->endValue().toReal(), 1.0);
    QCOMPARE(f.controller->fadeAnimation()->state(), QAbstractAnimation::Running);
}

void TestCaptureHistoryOverlay::notchOpensOnTheNextTurn()
{
    Fixture f(true);
    f.controller->show();
    QCOMPARE(f.controller->panel()->frame(), QRectF(410, 0, 620, 168));
    QVERIFY(!f.controller->presentationState()->isVisible());
    QVERIFY(!f.controller->presentationState()->isExpanded());
    QStringList order;
    connect(f.controller->presentationState(), &DynamicNotchPresentationState::isVisibleChanged, this,
            [&](bool value, DynamicNotchTransition t) {
                order << QString("visible %1 %2").arg(value).arg(int(t));
            });
    connect(f.controller->presentationState(), &DynamicNotchPresentationState::isExpandedChanged, this,
            [&](bool value, DynamicNotchTransition t) {
                order << QString("expanded %1 %2").arg(value).arg(int(t));
            });
    f.scheduler.runNextTurn();
    const int open = int(DynamicNotchTransition::open);
    QCOMPARE(order, (QStringList{QString("visible 1 %1").arg(open), QString("expanded 1 %1").arg(open)}));
}

void TestCaptureHistoryOverlay::newCompletionReplacesThePendingOne()
{
    for (const bool notch : {false, true}) {
        Fixture f(notch);
        f.controller->show();
        f.scheduler.runNextTurn();
        f.controller->dismiss(true, [&] { f.log << "A"; });
        QVERIFY(!f.controller->hasKeyMonitor()); // removed when the dismissal starts
        f.controller->dismiss(true, [&] { f.log << "B"; });
        f.controller->dismiss(true, nullptr); // leaves B pending
        f.scheduler.advance(notch ? 279 : 199);
        QVERIFY(f.log.isEmpty());
        QVERIFY(f.controller->panel()->isVisible());
        f.scheduler.advance(1);
        QCOMPARE(f.log, (QStringList{"onClose", "B"}));
        QVERIFY(f.deleted());
    }
}

void TestCaptureHistoryOverlay::classicCloseTwiceReportsOnce()
{
    Fixture f(false);
    f.controller->show();
    f.controller->close();
    QVERIFY(!f.controller->panel()->isVisible()); // at once, no fade
    QCOMPARE(f.controller->panel()->closeCount(), 1);
    f.controller->close();
    QCOMPARE(f.controller->panel()->closeCount(), 2);
    QCOMPARE(f.closes, 1);
    QVERIFY(!f.controller->isClosing());
    // A dismissal after the close still runs its completion.
    f.controller->dismiss(true, [&] { f.log << "completion"; });
    QCOMPARE(f.log, (QStringList{"onClose", "completion"}));
    QVERIFY(f.deleted());
}

void TestCaptureHistoryOverlay::notchToggleStillClosesAndReports()
{
    Fixture f(true);
    f.controller->show();
    f.scheduler.runNextTurn();
    // The owner's toggle: close() and forget the controller at once.
    CaptureHistoryOverlay *owned = f.controller;
    owned->close();
    owned = nullptr;
    QVERIFY(!f.controller->presentationState()->isVisible());
    QVERIFY(f.controller->panel()->isVisible());
    f.scheduler.advance(280);
    QCOMPARE(f.closes, 1);
    QVERIFY(!f.controller->panel()->isVisible());
    QVERIFY(f.deleted());
}

void TestCaptureHistoryOverlay::animatedClassicDismissFadesThenFinishesInOrder()
{
    Fixture f(false);
    f.controller->show();
    f.controller->dismiss(true, [&] {
        // The owner has dropped the controller before the capture continues.
        f.log << QString("completion after %1 close").arg(f.closes);
    });
    QCOMPARE(f.controller->fadeAnimation()->duration(), 200);
    QCOMPARE(f.controller->fadeAnimation()->endValue().toReal(), 0.0);
    QVERIFY(f.controller->isClosing());
    f.scheduler.advance(200);
    QCOMPARE(f.log, (QStringList{"onClose", "completion after 1 close"}));

    Fixture g(false);
    g.controller->show();
    g.controller->dismiss(false, [&] { g.log << "now"; });
    QCOMPARE(g.log, (QStringList{"onClose", "now"}));
}

void TestCaptureHistoryOverlay::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<bool>("closes");

    const QString move = "Velmorax.captureHistoryMoveSelection";
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << QStringList{} << true;
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << QStringList{"Velmorax.captureHistoryRestoreSelection"}
                            << true;
    QTest::newRow("shift return") << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                  << QStringList{"Velmorax.captureHistoryRestoreSelection"} << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                  << QStringList{"Velmorax.captureHistoryRestoreSelection"} << true;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << QStringList{"Velmorax.captureHistoryRemoveSelection"}
                               << false;
    QTest::newRow("command delete") << int(Qt::Key_Backspace) << int(Qt::ControlModifier)
                                    << QStringList{"Velmorax.captureHistoryRemoveSelection"} << false;
    QTest::newRow("forward delete") << int(Qt::Key_Delete) << 0
                                    << QStringList{"Velmorax.captureHistoryRemoveSelection"} << false;
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << QStringList{move + " previous"} << false;
    QTest::newRow("option left") << int(Qt::Key_Left) << int(Qt::AltModifier) << QStringList{move + " previous"}
                                 << false;
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << QStringList{move + " previous"} << false;
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QStringList{move + " next"} << false;
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << QStringList{move + " next"} << false;
    QTest::newRow("letter passes") << int(Qt::Key_A) << 0 << QStringList{} << false;
    QTest::newRow("tab passes") << int(Qt::Key_Tab) << 0 << QStringList{} << false;
}

void TestCaptureHistoryOverlay::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, posted);
    QFETCH(bool, closes);

    Fixture f(false);
    QStringList seen;
    connect(&f.hub, &NotificationHub::posted, this, [&](const QString &name, const QVariant &payload) {
        if (payload.metaType() == QMetaType::fromType<CaptureHistorySelectionDirection>())
            seen << name
                        + (payload.value<CaptureHistorySelectionDirection>() == CaptureHistorySelectionDirection::next
                               ? " next"
                               : " previous");
        else
            seen << name;
    });
    f.controller->show();
    f.key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, posted);
    QCOMPARE(f.closes, closes ? 1 : 0);
    if (!closes)
        QVERIFY(f.controller->panel()->isVisible());
}

void TestCaptureHistoryOverlay::returnRestoresBeforeClosing()
{
    Fixture f(false);
    f.controller->show();
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    QCOMPARE(f.source->calls, QStringList{"restore capture two"});
    QCOMPARE(f.log, (QStringList{"showEditor", "onClose"}));

    // With nothing to restore Return still closes.
    Fixture g(false, 0);
    g.controller->show();
    g.key(Qt::Key_Return);
    QCOMPARE(g.log, QStringList{"onClose"});
}

void TestCaptureHistoryOverlay::keysDuringCollapseAreNotHandled()
{
    Fixture f(true);
    f.controller->show();
    f.scheduler.runNextTurn();
    f.key(Qt::Key_Escape);
    QVERIFY(f.controller->isClosing());
    QVERIFY(!f.controller->hasKeyMonitor());
    QCOMPARE(f.keys.handlerCount(), 0);
    f.key(Qt::Key_Delete);
    QVERIFY(f.source->calls.isEmpty());
    f.scheduler.advance(280);
    QCOMPARE(f.closes, 1);
}

void TestCaptureHistoryOverlay::lettersReachTheSearchField()
{
    Fixture f(false);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    QVERIFY(view);
    QTRY_COMPARE(QApplication::focusWidget(), view->searchField());
    QTest::keyClicks(view->searchField(), "tw");
    QCOMPARE(view->searchField()->text(), QString("tw"));
    QCOMPARE(view->rows().size(), 1);
    // Arrows and Delete act on the list, not on the text.
    f.key(Qt::Key_Left);
    f.key(Qt::Key_Backspace);
    QCOMPARE(view->searchField()->text(), QString("tw"));
    QCOMPARE(f.source->calls, QStringList{"remove capture two"});
}

void TestCaptureHistoryOverlay::classicBody()
{
    Fixture f(false);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    QCOMPARE(view->countLabel()->text(), QString("3 recent"));
    QCOMPARE(view->rows().size(), 3);
    QVERIFY(view->rows().first()->isSelected());
    QCOMPARE(view->preview()->item()->title, QString("one"));
    QCOMPARE(view->preview()->width() > 0, true);
    // A row click only selects.
    QTest::mouseClick(view->rows().at(2), Qt::LeftButton, {}, QPoint(200, 20));
    QVERIFY(view->rows().at(2)->isSelected());
    QCOMPARE(view->preview()->item()->title, QString("three"));
    QVERIFY(f.source->calls.isEmpty());
    QCOMPARE(view->trashButton()->toolTip(), QString("Remove"));

    // Empty states read the search text as typed.
    view->searchField()->setText("zebra");
    QVERIFY(view->showsEmptyState());
    QCOMPARE(view->emptyStateText(), QString("No matches"));
    QCOMPARE(view->emptyStateSymbol(), QString("magnifyingglass"));
    QCOMPARE(view->countLabel()->text(), QString("3 recent"));
    view->searchField()->setText("   ");
    QVERIFY(!view->showsEmptyState());

    // The filter emptied the list, so the selection went back to the first
    // capture. "Open" restores it, shows the editor and closes.
    view->searchField()->setText("");
    QVERIFY(view->rows().first()->isSelected());
    view->openButton()->click();
    QCOMPARE(f.source->calls, QStringList{"restore capture one"});
    QCOMPARE(f.log, (QStringList{"showEditor", "onClose"}));

    Fixture empty(false, 0);
    empty.controller->show();
    auto *emptyView = qobject_cast<ClassicCaptureHistoryView *>(empty.controller->view());
    QVERIFY(emptyView->showsEmptyState());
    QCOMPARE(emptyView->emptyStateText(), QString("No captures yet"));
    QCOMPARE(emptyView->countLabel()->text(), QString("0 recent"));
    emptyView->searchField()->setText(" ");
    QCOMPARE(emptyView->emptyStateText(), QString("No matches"));
}

void TestCaptureHistoryOverlay::classicTrashVersusDelete()
{
    Fixture f(false, 1);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    view->trashButton()->click();
    QCOMPARE(f.source->calls, QStringList{"remove capture one"});
    QCOMPARE(f.closes, 0);
    QVERIFY(view->showsEmptyState());
    QCOMPARE(view->emptyStateText(), QString("No captures yet"));

    Fixture g(false, 1);
    g.controller->show();
    g.key(Qt::Key_Backspace);
    QCOMPARE(g.source->calls, QStringList{"remove capture one"});
    QCOMPARE(g.closes, 1);
}

void TestCaptureHistoryOverlay::notchBodyLayoutAndScroll()
{
    Fixture f(true, 0);
    for (int i = 0; i < 8; ++i)
        f.source->historyList.append(
            FakeCaptureHistorySource::capture(QString::number(i), CaptureMode::area, QString::number(i) + ".png", i));
    f.source->changed();
    f.controller->show();
    f.scheduler.runNextTurn();
    auto *view = qobject_cast<CaptureHistoryCarouselView *>(f.controller->view());
    QVERIFY(view);
    QCOMPARE(view->viewportRect().size(), QSizeF(496, 108));
    QCOMPARE(view->cards().size(), 8);
    QCOMPARE(view->cardPositions().first(), 32.0);
    QCOMPARE(view->cardPositions().at(1), 174.0);
    QCOMPARE(view->scrollOffset(), 0.0);
    QVERIFY(view->cards().first()->isSelected());
    QCOMPARE(view->cards().first()->scale(), 1.025);
    QCOMPARE(view->cards().at(1)->scale(), 1.0);

    // Another card goes to the left edge; the first goes back to the start.
    f.key(Qt::Key_Right);
    QCOMPARE(view->scrollTarget(), 174.0);
    QCOMPARE(view->scrollAnimation()->duration(), 180);
    f.key(Qt::Key_Left);
    QCOMPARE(view->scrollTarget(), 0.0);

    // A newer entry scrolls back to the start even with another selection.
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right);
    f.source->clipboardList = {FakeCaptureHistorySource::clip("new", -5)};
    f.source->changed();
    QCOMPARE(view->scrollTarget(), 0.0);
    QVERIFY(view->cards().at(3)->isSelected());

    // One entry is centred; none shows the empty state.
    Fixture one(true, 1);
    one.controller->show();
    auto *oneView = qobject_cast<CaptureHistoryCarouselView *>(one.controller->view());
    QCOMPARE(oneView->cardPositions(), QList<qreal>{182});
    Fixture none(true, 0);
    none.controller->show();
    auto *noneView = qobject_cast<CaptureHistoryCarouselView *>(none.controller->view());
    QVERIFY(noneView->showsEmptyState());
    QVERIFY(!none.controller->model()->selectedID());
}

void TestCaptureHistoryOverlay::notchCardHoverAndActions()
{
    Fixture f(true, 2);
    f.source->clipboardList = {FakeCaptureHistorySource::clip("text", 30)};
    f.source->changed();
    auto *view = f.openCarousel();
    QCOMPARE(view->cards().size(), 3);
    CaptureHistoryCarouselCard *clip = view->cards().at(2);
    QCOMPARE(clip->item().badge(), QString("Clip"));
    QVERIFY(!clip->offersDrag()); // no drag starter here, and a text has no file
    QVERIFY(!clip->actionBar()->isVisible());
    clip->setHovering(true);
    QVERIFY(clip->actionBar()->isVisible());
    QCOMPARE(clip->actionBar()->openButton()->toolTip(), QString("Open"));
    QCOMPARE(clip->actionBar()->copyButton()->toolTip(), QString("Copy"));
    QCOMPARE(clip->actionBar()->removeButton()->toolTip(), QString("Remove"));

    // Remove leaves the overlay open with the neighbour selected.
    view->cards().at(1)->actionBar()->removeButton()->click();
    QCOMPARE(f.source->calls, QStringList{"remove capture two"});
    QCOMPARE(f.closes, 0);
    QCOMPARE(f.controller->model()->selectedCarouselItem()->clipboard()->title, QString("text"));
    // Open restores, shows the editor, then closes (after the collapse).
    view->cards().at(1)->actionBar()->openButton()->click();
    QCOMPARE(f.source->calls.last(), QString("restore clip text"));
    QCOMPARE(f.log, QStringList{"showEditor"});
    f.scheduler.advance(280);
    QCOMPARE(f.log, (QStringList{"showEditor", "onClose"}));
}

void TestCaptureHistoryOverlay::screenshots()
{
    // Both forms drawn offscreen; saved when VELMORAX_SHOTS names a folder.
    const QString folder = qEnvironmentVariable("VELMORAX_SHOTS");
    for (const bool notch : {false, true}) {
        Fixture f(notch, 3);
        f.source->quickList = {FakeCaptureHistorySource::quick("one.png", 1)};
        f.source->clipboardList = {FakeCaptureHistorySource::clip("A copied note", 4)};
        f.source->changed();
        if (notch) {
            auto *view = f.openCarousel();
            view->cards().at(1)->setHovering(true);
        } else {
            f.controller->show();
        }
        const QImage shot = f.controller->panel()->grab().toImage();
        QCOMPARE(shot.size(), notch ? QSize(620, 168) : QSize(676, 536));
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + (notch ? "/history-notch.png" : "/history-classic.png")));
    }
}

QTEST_MAIN(TestCaptureHistoryOverlay)
#include "tst_capturehistoryoverlay.moc"
