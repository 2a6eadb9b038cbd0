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
#include "preview/SmoothAnimation.h"
#include "platform/KeyMonitor.h"
#include "preview/DragStarter.h"
#include "platform/NotificationHub.h"
#include "preview/DynamicNotchPresentationState.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

// Owns every fake service one controller needs and builds that controller over them; a test may
// hold several fixtures at once, each with its own screen, scheduler, key monitor and source, so
// nothing leaks between them.
struct Fixture
{
    // A single screen whose third value is 32 when notch is set and 0 otherwise; the controller
    // reads it once at construction to pick its form.
    FakeScreenInfo screens;
    // Time only moves when a test calls runNextTurn or advance, so fades and collapses can be
    // stopped one millisecond before their end.
    ManualScheduler scheduler;
    KeyMonitor keys{qApp};
    NotificationHub hub;
    LevelRegistry levels;
    RecordingEditorPresenter editor;
    // Gathers "showEditor", "onClose" and test completions in the order they happen, so tests can
    // compare sequences rather than counts alone.
    QStringList log;
    // Counts calls of the close callback; several tests check it stays at 1 after repeated closes.
    int closes = 0;
    // Allocated here and handed to the controller's constructor; tests reach it afterwards to add
    // entries, set answers and read the recorded calls.
    FakeCaptureHistorySource *source = new FakeCaptureHistorySource;
    // A QPointer, so it turns null once the controller has deleted itself; deleted() depends on
    // this.
    QPointer<CaptureHistoryOverlayController> controller;

    // The captures count must stay between 0 and 3, since each capture takes its title from the
    // three-entry titles list by index.
    explicit Fixture(bool notch, int captures = 3, const QSizeF &screen = QSizeF(1440, 900))
    {
        screens.screenList = {FakeScreenInfo::screen(QRectF(QPointF(0, 0), screen), 30, notch ? 32 : 0)};
        screens.pointerLocation = QPointF(700, 400);
        const QStringList titles{"one", "two", "three"};
        // Capture i gets title titles[i], file name title + ".png" and i + 1 as its last argument,
        // so with the default of 3 the history is "one", "two", "three" in that order.
        for (int i = 0; i < captures; ++i)
            source->historyList.append(
                FakeCaptureHistorySource::capture(titles.at(i), CaptureMode::area, titles.at(i) + ".png", i + 1));
        // The services hold plain pointers to the fixture's own members, which outlive the
        // controller because the destructor deletes it before those members are destroyed.
        OverlayServices services;
        services.screens = &screens;
        services.scheduler = &scheduler;
        services.keys = &keys;
        services.hub = &hub;
        services.levels = &levels;
        services.editor = &editor;
        // Logging the editor's show lets tests see that it comes before "onClose".
        editor.onShow = [this] { log << "showEditor"; };
        // The close callback is the only place that bumps closes and logs "onClose".
        controller = new CaptureHistoryOverlayController(source, services, [this] {
            ++closes;
            log << "onClose";
        });
    }
    ~Fixture()
    {
        // data() is null when the controller has already deleted itself, and deleting null does
        // nothing, so the destructor works for both cases.
        delete controller.data();
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go where a real key press would: to the focused widget, or to the panel when
        // nothing has the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : controller->panel();
        QTest::keyClick(target, Qt::Key(qtKey), modifiers);
    }
    // Shows the top-centre form and lets its opening run to the end.
    CaptureHistoryCarouselView *openCarousel()
    {
        // The top-centre form opens on the next scheduler turn, so show alone leaves it closed;
        // the turn is run before reading the view.
        controller->show();
        scheduler.runNextTurn();
        auto *view = qobject_cast<CaptureHistoryCarouselView *>(controller->view());
        // Jumping both animations to their duration puts the shell fully expanded and opaque
        // without waiting in real time.
        view->expansionAnimation()->setCurrentTime(view->expansionAnimation()->duration());
        view->opacityAnimation()->setCurrentTime(view->opacityAnimation()->duration());
        return view;
    }
    bool deleted()
    {
        // Flushing deferred deletions destroys a controller that called deleteLater, after which
        // the QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller.isNull();
    }
};

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows its namesake runs once
// per row.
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
    void everyTabStopShowsWhereTheKeysGo_data();
    void everyTabStopShowsWhereTheKeysGo();
    void lettersReachTheSearchField();
    void deletionKeysAndTheSearchText_data();
    void deletionKeysAndTheSearchText();
    void classicBody();
    void classicTrashVersusDelete();
    void classicRowsStayWhenAnEntryGetsItsPicture();
    void classicDetailHoldsTheLongestWords_data();
    void classicDetailHoldsTheLongestWords();
    void notchBodyLayoutAndScroll();
    void notchCardHoverAndActions();
    void cardDragCarriesWhatTheStoreHandsOut_data();
    void cardDragCarriesWhatTheStoreHandsOut();
    void carouselSelectionAndHoverMotion();
    void carouselRemovalSlidesTheRow();
    void expandedLayerGrowsFromTheTopCentre();
    void cardsAreClippedAtTheShellOutline();
    void classicRowSelectionMotion();
    void screenshots();
};

void TestCaptureHistoryOverlay::formIsFixedAtConstruction_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<int>("level");
    QTest::addColumn<QSize>("initialSize");
    // Classic: level 3 and a 660 × 520 frame from construction on.
    QTest::newRow("classic") << false << 3 << QSize(660, 520);
    // Top centre: level 25 and a small 218 × 38 frame before it opens.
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
    // Both forms can become the key window and stay under the window manager.
    QVERIFY(f.controller->panel()->canBecomeKey());
    QVERIFY(!f.controller->panel()->bypassesWindowManager());
    // The frame size is read before show, so it reflects the form chosen in the constructor.
    QCOMPARE(f.controller->panel()->frame().size().toSize(), initialSize);
    // The pointer moving to another screen later changes nothing.
    f.screens.screenList.first().safeAreaTop = notch ? 0 : 32;
    // The safe area now says the opposite form, yet show keeps the one picked at construction.
    f.controller->show();
    QCOMPARE(f.controller->usesDynamicNotch(), notch);
}

void TestCaptureHistoryOverlay::classicShowFadesInAndTakesKeys()
{
    Fixture f(false);
    f.controller->show();
    // The 660 × 520 card, centred, its top 76 below the top of the visible
    // frame (30 panel); its 8-point margin lies outside it.
    QCOMPARE(f.controller->panel()->frame(), QRectF(390, 106, 660, 520));
    // The window is the frame grown by the 8-point margin on every side: 390 − 8 = 382, 106 − 8 =
    // 98, 660 + 16 = 676, 520 + 16 = 536; the frame's x is (1440 − 660) / 2 = 390.
    QCOMPARE(f.controller->panel()->geometry(), QRect(382, 98, 676, 536));
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    // The view fills the whole window and puts the card back at the margin, so the card sits
    // exactly on the frame.
    QCOMPARE(view->geometry(), QRect(0, 0, 676, 536));
    QCOMPARE(view->card()->geometry(), QRect(8, 8, 660, 520));
    QVERIFY(f.controller->panel()->isVisible());
    QVERIFY(f.controller->hasKeyMonitor());
    // Showing starts a 160 ms fade up to full opacity, still running right after show returns.
    QCOMPARE(f.controller->fadeAnimation()->duration(), 160);
    QCOMPARE(f.controller->fadeAnimation()->endValue().toReal(), 1.0);
    QCOMPARE(f.controller->fadeAnimation()->state(), QAbstractAnimation::Running);
}

void TestCaptureHistoryOverlay::notchOpensOnTheNextTurn()
{
    Fixture f(true);
    f.controller->show();
    // The frame is set at show, centred on the screen: (1440 − 620) / 2 = 410, at the very top;
    // the state still reads closed.
    QCOMPARE(f.controller->panel()->frame(), QRectF(410, 0, 620, 168));
    QVERIFY(!f.controller->presentationState()->isVisible());
    QVERIFY(!f.controller->presentationState()->isExpanded());
    // The listeners are connected after show but before the turn, so they catch exactly the
    // changes that turn makes.
    QStringList order;
    connect(f.controller->presentationState(), &DynamicNotchPresentationState::isVisibleChanged, this,
            [&](bool value, DynamicNotchTransition t) {
                order << QString("visible %1 %2").arg(value).arg(int(t));
            });
    connect(f.controller->presentationState(), &DynamicNotchPresentationState::isExpandedChanged, this,
            [&](bool value, DynamicNotchTransition t) {
                order << QString("expanded %1 %2").arg(value).arg(int(t));
            });
    // Running the one pending turn makes the shell visible first and expanded second, both with
    // the open transition.
    f.scheduler.runNextTurn();
    const int open = int(DynamicNotchTransition::open);
    QCOMPARE(order, (QStringList{QString("visible 1 %1").arg(open), QString("expanded 1 %1").arg(open)}));
}

void TestCaptureHistoryOverlay::newCompletionReplacesThePendingOne()
{
    // The same rules are checked for both forms, each with a fresh fixture.
    for (const bool notch : {false, true}) {
        Fixture f(notch);
        f.controller->show();
        f.scheduler.runNextTurn();
        // A dismissal removes the key monitor as it starts, before any animation has moved.
        f.controller->dismiss(true, [&] { f.log << "A"; });
        QVERIFY(!f.controller->hasKeyMonitor()); // removed when the dismissal starts
        // A second completion takes the place of A, so A never runs.
        f.controller->dismiss(true, [&] { f.log << "B"; });
        // A null completion does not clear the one already pending.
        f.controller->dismiss(true, nullptr); // leaves B pending
        // One millisecond before the end: 280 ms for the top-centre collapse, 200 ms for the
        // classic fade, so nothing has run and the panel is still shown.
        f.scheduler.advance(notch ? 279 : 199);
        QVERIFY(f.log.isEmpty());
        QVERIFY(f.controller->panel()->isVisible());
        // The last millisecond ends it: onClose first, then only the latest completion, B.
        f.scheduler.advance(1);
        QCOMPARE(f.log, (QStringList{"onClose", "B"}));
        // After finishing, the controller has scheduled its own deletion.
        QVERIFY(f.deleted());
    }
}

void TestCaptureHistoryOverlay::classicCloseTwiceReportsOnce()
{
    Fixture f(false);
    f.controller->show();
    f.controller->close();
    // The classic close hides the panel at once, with no fade.
    QVERIFY(!f.controller->panel()->isVisible()); // at once, no fade
    QCOMPARE(f.controller->panel()->closeCount(), 1);
    f.controller->close();
    // The panel is closed again each time, but the owner hears of it only once.
    QCOMPARE(f.controller->panel()->closeCount(), 2);
    QCOMPARE(f.closes, 1);
    // A close without animation leaves no closing state behind.
    QVERIFY(!f.controller->isClosing());
    // A dismissal after the close still runs its completion.
    f.controller->dismiss(true, [&] { f.log << "completion"; });
    // With the close already done, the dismissal runs its completion immediately; "onClose" is
    // from the earlier close, not a second one.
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
    // Closing the top-centre form hides the shell at once while the panel itself stays up for the
    // collapse.
    QVERIFY(!f.controller->presentationState()->isVisible());
    QVERIFY(f.controller->panel()->isVisible());
    // After the 280 ms collapse the panel is hidden, the owner is told once and the controller
    // deletes itself.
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
    // An animated classic dismissal is a 200 ms fade down to 0, replacing the 160 ms fade in.
    QCOMPARE(f.controller->fadeAnimation()->duration(), 200);
    QCOMPARE(f.controller->fadeAnimation()->endValue().toReal(), 0.0);
    QVERIFY(f.controller->isClosing());
    f.scheduler.advance(200);
    // The completion sees closes equal to 1, so onClose always runs before it.
    QCOMPARE(f.log, (QStringList{"onClose", "completion after 1 close"}));

    Fixture g(false);
    g.controller->show();
    // A dismissal without animation runs onClose and the completion synchronously, before dismiss
    // returns.
    g.controller->dismiss(false, [&] { g.log << "now"; });
    QCOMPARE(g.log, (QStringList{"onClose", "now"}));
}

void TestCaptureHistoryOverlay::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The names posted on the notification hub, with " next" or " previous" appended by keyTable
    // for selection moves.
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<bool>("closes");

    const QString move = "Velmorax.captureHistoryMoveSelection";
    // Escape closes without posting anything.
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << QStringList{} << true;
    // Every form of Return, with or without Shift, and keypad Enter post a restore and close.
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << QStringList{"Velmorax.captureHistoryRestoreSelection"}
                            << true;
    QTest::newRow("shift return") << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                  << QStringList{"Velmorax.captureHistoryRestoreSelection"} << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                  << QStringList{"Velmorax.captureHistoryRestoreSelection"} << true;
    // The classic search field has the focus and is empty, as when the
    // history opens: the deletion keys remove (with text in the field,
    // deletionKeysAndTheSearchText).
    const QString remove = "Velmorax.captureHistoryRemoveSelection";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << QStringList{remove} << false;
    QTest::newRow("control backspace") << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << QStringList{remove}
                                       << false;
    QTest::newRow("forward delete") << int(Qt::Key_Delete) << 0 << QStringList{remove} << false;
    QTest::newRow("control forward delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << QStringList{remove}
                                            << false;
    // Left and Up move to the previous entry, Right and Down to the next; Option does not change
    // Left.
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << QStringList{move + " previous"} << false;
    QTest::newRow("option left") << int(Qt::Key_Left) << int(Qt::AltModifier) << QStringList{move + " previous"}
                                 << false;
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << QStringList{move + " previous"} << false;
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QStringList{move + " next"} << false;
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << QStringList{move + " next"} << false;
    // Keys the table does not handle post nothing and leave the panel open.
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
    // The listener flattens each post to a string: a direction payload becomes a " next" or "
    // previous" suffix, any other payload is dropped and only the name kept.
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
    // The rows are read with the search field holding the focus, as it
    // does once the panel is the key window.
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    QVERIFY(view);
    // The focus arrives asynchronously once the panel is the key window, so the test waits for it
    // before sending the key.
    QTRY_COMPARE(QApplication::focusWidget(), view->searchField());
    f.key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, posted);
    QCOMPARE(f.closes, closes ? 1 : 0);
    // A key that does not close must also leave the panel on screen.
    if (!closes)
        QVERIFY(f.controller->panel()->isVisible());
}

void TestCaptureHistoryOverlay::returnRestoresBeforeClosing()
{
    Fixture f(false);
    f.controller->show();
    // Down selects the second capture, so Return restores "two" rather than the first entry.
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    QCOMPARE(f.source->calls, QStringList{"restore capture two"});
    // The editor shows before the overlay closes.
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
    // Escape on the open shell starts the 280 ms collapse.
    f.key(Qt::Key_Escape);
    QVERIFY(f.controller->isClosing());
    QVERIFY(!f.controller->hasKeyMonitor());
    // No handler is left on the key monitor, so keys during the collapse reach nothing.
    QCOMPARE(f.keys.handlerCount(), 0);
    // Delete during the collapse removes no entry.
    f.key(Qt::Key_Delete);
    QVERIFY(f.source->calls.isEmpty());
    f.scheduler.advance(280);
    QCOMPARE(f.closes, 1);
}

// Tab goes round the stops of the history and back; each one shows the
// keyboard where it is: a text field its caret, a button or slider the
// application's focus ring, a control of its own kind the ring it draws.
// The rows are no stop: the arrows and Return drive them from the field.
void TestCaptureHistoryOverlay::everyTabStopShowsWhereTheKeysGo_data()
{
    QTest::addColumn<bool>("notch");
    QTest::newRow("classic") << false;
    QTest::newRow("top centre") << true;
}

void TestCaptureHistoryOverlay::everyTabStopShowsWhereTheKeysGo()
{
    QFETCH(bool, notch);
    Fixture f(notch);
    if (notch) {
        // The top-centre form must be fully open before its stops can take the focus.
        f.openCarousel();
    } else {
        f.controller->show();
        auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
        QVERIFY(view);
        QTRY_COMPARE(QApplication::focusWidget(), view->searchField());
    }
    QList<QWidget *> stops;
    // The widget holding the focus on opening counts as the first stop.
    if (QWidget *first = QApplication::focusWidget())
        stops << first;
    // Thirty presses bound the loop; it ends early when the focus is lost or returns to a stop
    // already seen, meaning the cycle is closed.
    for (int i = 0; i < 30; ++i) {
        f.key(Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (!focus || stops.contains(focus))
            break;
        stops << focus;
    }
    QStringList unseen;
    for (QWidget *stop : std::as_const(stops)) {
        // Every stop must belong to the panel; Tab must never leave it.
        QVERIFY(f.controller->panel()->isAncestorOf(stop));
        // A stop counts as visible if it is a line edit, a button, a slider, or a widget that sets
        // its own drawsFocusRing property.
        const bool shows = qobject_cast<QLineEdit *>(stop) || qobject_cast<QAbstractButton *>(stop)
            || qobject_cast<QAbstractSlider *>(stop) || stop->property("drawsFocusRing").toBool();
        if (!shows)
            unseen << QString::fromLatin1(stop->metaObject()->className());
    }
    // Any stop that shows nothing is reported by its class name.
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    if (!notch)
        QCOMPARE(stops.size(), 1); // the search field
}

void TestCaptureHistoryOverlay::lettersReachTheSearchField()
{
    Fixture f(false);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    QVERIFY(view);
    QTRY_COMPARE(QApplication::focusWidget(), view->searchField());
    // Typing "tw" leaves only the capture titled "two" in the list.
    QTest::keyClicks(view->searchField(), "tw");
    QCOMPARE(view->searchField()->text(), QString("tw"));
    QCOMPARE(view->rows().size(), 1);
    // Arrows act on the list, not on the text; Backspace corrects the text.
    f.key(Qt::Key_Left);
    // Left moves the list selection, so the caret stays after the second letter.
    QCOMPARE(view->searchField()->cursorPosition(), 2);
    f.key(Qt::Key_Backspace);
    // With text in the field a plain Backspace edits it and removes no entry.
    QCOMPARE(view->searchField()->text(), QString("t"));
    QVERIFY(f.source->calls.isEmpty());
}

void TestCaptureHistoryOverlay::deletionKeysAndTheSearchText_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QStringList>("removed");

    const int control = int(Qt::ControlModifier);
    const QStringList none;
    // With an empty search the first capture is selected, so a removal takes "one".
    const QStringList one{"remove capture one"};
    // "tw" leaves only capture two in the list; the cursor stands between
    // the typed letters, so each deletion key has a letter it could take.
    const QStringList two{"remove capture two"};
    // One deletion key as a name, a key code and its modifiers.
    struct Key
    {
        const char *name;
        int key;
        int modifiers;
    };
    const Key keys[] = {{"delete", Qt::Key_Delete, 0},
                        {"backspace", Qt::Key_Backspace, 0},
                        {"control delete", Qt::Key_Delete, control},
                        {"control backspace", Qt::Key_Backspace, control}};
    // The field holds the focus, as it does from the moment the history
    // opens. Empty, every deletion key removes. With text, Backspace edits
    // it; forward Delete and Control with either key remove.
    for (const Key &k : keys) {
        // Empty field: each of the four keys removes the selected first capture and leaves the
        // field empty.
        QTest::addRow("empty search, %s", k.name) << false << "" << true << k.key << k.modifiers << "" << one;
        // Only plain Backspace counts as editing; with the cursor set at 1 in "tw" it deletes "t"
        // and leaves "w".
        const bool edits = k.key == Qt::Key_Backspace && k.modifiers == 0;
        QTest::addRow("search with text, %s", k.name)
            << false << "tw" << true << k.key << k.modifiers << (edits ? "w" : "tw") << (edits ? none : two);
    }
    // Shift does not stop Backspace from editing: "tw" becomes "w" and nothing is removed.
    QTest::newRow("search with text, shift backspace")
        << false << "tw" << true << int(Qt::Key_Backspace) << int(Qt::ShiftModifier) << "w" << none;
    // Without the focus the field is left alone, and Backspace removes the one capture still
    // listed, "two".
    QTest::newRow("search with text not focused, backspace")
        << false << "tw" << false << int(Qt::Key_Backspace) << 0 << "tw" << two;
    // The top-centre form has no search field, so every deletion key removes the selected first
    // entry.
    QTest::newRow("notch backspace") << true << "" << false << int(Qt::Key_Backspace) << 0 << "" << one;
    QTest::newRow("notch delete") << true << "" << false << int(Qt::Key_Delete) << 0 << "" << one;
    QTest::newRow("notch control backspace") << true << "" << false << int(Qt::Key_Backspace) << control << "" << one;
}

void TestCaptureHistoryOverlay::deletionKeysAndTheSearchText()
{
    QFETCH(bool, notch);
    QFETCH(QString, typed);
    QFETCH(bool, focused);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, textAfter);
    QFETCH(QStringList, removed);

    Fixture f(notch);
    QLineEdit *search = nullptr;
    if (notch) {
        f.openCarousel();
        // Confirms the carousel has no line edit for a key to reach.
        QVERIFY(f.controller->view()->findChildren<QLineEdit *>().isEmpty());
    } else {
        f.controller->show();
        auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
        QVERIFY(view);
        search = view->searchField();
        QTRY_COMPARE(QApplication::focusWidget(), search);
        QTest::keyClicks(search, typed);
        QCOMPARE(search->text(), typed);
        // The cursor goes to the middle of the typed text: 1 for "tw", 0 for an empty string.
        search->setCursorPosition(typed.size() / 2);
        if (!focused) {
            // With the field's focus cleared, f.key sends to whatever holds the focus, or to the
            // panel when nothing does.
            search->clearFocus();
            QVERIFY(!search->hasFocus());
        }
    }

    f.key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.source->calls, removed);
    // The text is checked only in the classic form, where a field exists.
    if (search)
        QCOMPARE(search->text(), textAfter);
}

void TestCaptureHistoryOverlay::classicBody()
{
    Fixture f(false);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    // The count reads from the whole history; the first row is selected and shown in the preview
    // on opening.
    QCOMPARE(view->countLabel()->text(), QString("3 recent"));
    QCOMPARE(view->rows().size(), 3);
    QVERIFY(view->rows().first()->isSelected());
    QCOMPARE(view->preview()->item()->title, QString("one"));
    QCOMPARE(view->preview()->width() > 0, true);
    // A row click only selects.
    QTest::mouseClick(view->rows().at(2), Qt::LeftButton, {}, QPoint(200, 20));
    QVERIFY(view->rows().at(2)->isSelected());
    QCOMPARE(view->preview()->item()->title, QString("three"));
    // A click selects without restoring or removing anything.
    QVERIFY(f.source->calls.isEmpty());
    QCOMPARE(view->trashButton()->toolTip(), QString("Remove"));

    // Empty states read the search text as typed.
    view->searchField()->setText("zebra");
    QVERIFY(view->showsEmptyState());
    QCOMPARE(view->emptyStateText(), QString("No matches"));
    QCOMPARE(view->emptyStateSymbol(), QString("magnifyingglass"));
    QCOMPARE(view->countLabel()->text(), QString("3 recent"));
    // A query of spaces alone does not empty a list of three captures.
    view->searchField()->setText("   ");
    QVERIFY(!view->showsEmptyState());

    // The filter emptied the list, so the selection went back to the first
    // capture. "Open" restores it, shows the editor and closes.
    view->searchField()->setText("");
    // Clearing the search puts the selection back on the first capture, so Open restores "one".
    QVERIFY(view->rows().first()->isSelected());
    view->openButton()->click();
    QCOMPARE(f.source->calls, QStringList{"restore capture one"});
    QCOMPARE(f.log, (QStringList{"showEditor", "onClose"}));

    Fixture empty(false, 0);
    empty.controller->show();
    auto *emptyView = qobject_cast<ClassicCaptureHistoryView *>(empty.controller->view());
    QVERIFY(emptyView->showsEmptyState());
    // With no captures the empty state has its own text and the count reads 0.
    QCOMPARE(emptyView->emptyStateText(), QString("No captures yet"));
    QCOMPARE(emptyView->countLabel()->text(), QString("0 recent"));
    emptyView->searchField()->setText(" ");
    // One space turns the empty text into "No matches" even with no captures at all.
    QCOMPARE(emptyView->emptyStateText(), QString("No matches"));
}

void TestCaptureHistoryOverlay::classicDetailHoldsTheLongestWords_data()
{
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<bool>("plateSaysItAll");
    QTest::newRow("1440 × 900") << QSizeF(1440, 900) << true;
    QTest::newRow("1366 × 768") << QSizeF(1366, 768) << true;
    QTest::newRow("800 × 600") << QSizeF(800, 600) << true;
    // Too small for both: the plate says why in a few words, the notice all.
    QTest::newRow("640 × 480") << QSizeF(640, 480) << false;
}

// The classic detail of a capture that could not be checked, with the
// longest words the program has for it: the placeholder on the plate and
// the refusal at its foot are each whole, wrapped inside the detail, inside
// the card, on a screen as small as 640 × 480 (the card smaller there).
void TestCaptureHistoryOverlay::classicDetailHoldsTheLongestWords()
{
    QFETCH(QSizeF, screen);
    QFETCH(bool, plateSaysItAll);
    // Appended to the placeholder, so the placeholder is the longest text shown on the plate.
    const QString turnOff = QStringLiteral("turn off \u201cAuto pixelate sensitive text\u201d in Settings \u2192 Privacy.");
    const QString placeholder =
        QStringLiteral("The screenshot could not be checked for sensitive text. The English text recognition data "
                       "(/usr/share/tesseract-ocr/5/tessdata/eng.traineddata) could not be loaded. Reinstall the "
                       "package tesseract-ocr-eng, then choose Redact in the editor to check it again, or ")
        + turnOff;
    const QString caption = QStringLiteral("Not checked: text recognition data unusable. Reinstall tesseract-ocr-eng.");
    // The refusal embeds the whole placeholder, so it is longer still.
    const QString refusal = QStringLiteral("Copy failed: ") + placeholder;
    Fixture f(false, 3, screen);
    // A null thumbnail makes the preview show the placeholder in place of a picture.
    f.source->historyList[0].thumbnail = QImage();
    // Placeholder and caption are both keyed by the entry's URL.
    f.source->placeholders.insert(f.source->historyList[0].url, placeholder);
    f.source->captions.insert(f.source->historyList[0].url, caption);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    QVERIFY(view);
    ClassicCaptureHistoryPreview *preview = view->preview();
    QCOMPARE(preview->placeholder(), placeholder);
    // Emitting handOutHeld from the source sets the preview's notice to the refusal.
    emit f.source->handOutHeld(refusal);
    QCOMPARE(preview->notice(), refusal);

    // Once laid out: the panel on the screen, the card in it, the detail in the card.
    QTRY_VERIFY2(preview->minimumSizeHint().height() <= preview->height(),
                 qPrintable(QStringLiteral("the detail needs %1 points, it has %2 × %3")
                                .arg(preview->minimumSizeHint().height())
                                .arg(preview->width())
                                .arg(preview->height())));
    const QRect panel = f.controller->panel()->geometry();
    // Each box must lie inside its parent: the panel on the screen, the card in the view, the
    // detail in the card.
    QVERIFY(QRect(QPoint(0, 0), screen.toSize()).contains(panel));
    QWidget *card = view->card();
    QVERIFY(view->rect().contains(card->geometry()));
    // The preview's origin is mapped into card coordinates so the two rectangles can be compared.
    const QRect detail(preview->mapTo(card, QPoint(0, 0)), preview->size());
    QVERIFY(card->rect().contains(detail));

    // A text counts as whole when its word-wrapped bounding box in the given font fits inside the
    // box, with half a point of slack for rounding.
    const auto verifyWhole = [&](const QRectF &box, const QFont &font, int flags, const QString &text) {
        QVERIFY(!box.isEmpty());
        QVERIFY(QRectF(preview->rect()).contains(box));
        const QRectF words = QFontMetricsF(font).boundingRect(box, flags | Qt::TextWordWrap, text);
        QVERIFY2(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(words),
                 qPrintable(QStringLiteral("%1 needs %2 × %3 in %4 × %5")
                                .arg(text.left(20))
                                .arg(words.width())
                                .arg(words.height())
                                .arg(box.width())
                                .arg(box.height())));
    };
    verifyWhole(preview->noticeRect(), preview->noticeFont(), Qt::AlignLeft | Qt::AlignTop, refusal);
    // The plate's text area is the plate inset by 12 on each side.
    const QRectF inner = preview->plateRect().adjusted(12, 12, -12, -12);
    QCOMPARE(preview->shownPlaceholder(), plateSaysItAll ? placeholder : caption);
    verifyWhole(inner, preview->placeholderFont(), Qt::AlignCenter, preview->shownPlaceholder());
    QVERIFY(inner.contains(preview->placeholderRect()));
    // Plate and notice must not overlap, or one would hide part of the other.
    QVERIFY(!preview->plateRect().intersects(preview->noticeRect()));
}

// An entry that gets its picture (its reading for sensitive text ended)
// keeps its row: a press on that row, released after the change, still
// selects it.
void TestCaptureHistoryOverlay::classicRowsStayWhenAnEntryGetsItsPicture()
{
    Fixture f(false);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    const QList<ClassicCaptureHistoryRow *> rows = view->rows();
    QCOMPARE(rows.size(), 3);
    // A QPointer reveals whether the pressed row gets deleted when the list changes.
    QPointer<ClassicCaptureHistoryRow> pressed = rows.at(1);
    // The press starts before the entry changes; the release comes after.
    QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(200, 20));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    f.source->historyList[1].thumbnail = picture;
    // The second capture now has a picture, and the source reports a change.
    f.source->changed();
    // Flushing deferred deletions would destroy any rows replaced by the change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pressed);
    // The same row objects are kept, now holding the new picture.
    QCOMPARE(view->rows(), rows);
    QCOMPARE(pressed->item().thumbnail, picture);
    // The release completes the click on the original row, which selects it.
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(200, 20));
    QVERIFY(pressed->isSelected());
    QCOMPARE(view->preview()->item()->title, QString("two"));
    QCOMPARE(view->preview()->item()->thumbnail, picture);
}

void TestCaptureHistoryOverlay::classicTrashVersusDelete()
{
    Fixture f(false, 1);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    // The trash button removes the single capture and leaves the history open on its empty state.
    view->trashButton()->click();
    QCOMPARE(f.source->calls, QStringList{"remove capture one"});
    QCOMPARE(f.closes, 0);
    QVERIFY(view->showsEmptyState());
    QCOMPARE(view->emptyStateText(), QString("No captures yet"));

    Fixture g(false, 1);
    g.controller->show();
    // Control+Backspace removes the same capture but also closes the overlay, unlike the trash
    // button.
    g.key(Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(g.source->calls, QStringList{"remove capture one"});
    QCOMPARE(g.closes, 1);
}

void TestCaptureHistoryOverlay::notchBodyLayoutAndScroll()
{
    // The history starts empty and gets eight captures before show, so the view is built from the
    // changed list.
    Fixture f(true, 0);
    for (int i = 0; i < 8; ++i)
        f.source->historyList.append(
            FakeCaptureHistorySource::capture(QString::number(i), CaptureMode::area, QString::number(i) + ".png", i));
    f.source->changed();
    f.controller->show();
    f.scheduler.runNextTurn();
    auto *view = qobject_cast<CaptureHistoryCarouselView *>(f.controller->view());
    QVERIFY(view);
    // The visible strip is 496 × 108.
    QCOMPARE(view->viewportRect().size(), QSizeF(496, 108));
    QCOMPARE(view->cards().size(), 8);
    // Cards stand 142 apart, the first at 32: 32, 174, and so on.
    QCOMPARE(view->cardPositions().first(), 32.0);
    QCOMPARE(view->cardPositions().at(1), 174.0);
    QCOMPARE(view->scrollOffset(), 0.0);
    QVERIFY(view->cards().first()->isSelected());
    // The selected card stands at scale 1.025, the others at 1.
    QCOMPARE(view->cards().first()->scale(), 1.025);
    QCOMPARE(view->cards().at(1)->scale(), 1.0);

    // Another card goes to the left edge; the first goes back to the start.
    f.key(Qt::Key_Right);
    // Selecting the second card sets the scroll target to its position, 174, reached over 180 ms.
    QCOMPARE(view->scrollTarget(), 174.0);
    QCOMPARE(view->scrollAnimation()->duration(), 180);
    f.key(Qt::Key_Left);
    QCOMPARE(view->scrollTarget(), 0.0);

    // A newer entry scrolls back to the start even with another selection.
    f.key(Qt::Key_Right);
    // Two moves right select the third card.
    f.key(Qt::Key_Right);
    // The clip is added as a new entry; the change scrolls the row back to 0.
    f.source->clipboardList = {FakeCaptureHistorySource::clip("new", -5)};
    f.source->changed();
    QCOMPARE(view->scrollTarget(), 0.0);
    // The selection stays with the same entry, which now sits one place later, at index 3.
    QVERIFY(view->cards().at(3)->isSelected());

    // One entry is centred; none shows the empty state.
    Fixture one(true, 1);
    one.controller->show();
    auto *oneView = qobject_cast<CaptureHistoryCarouselView *>(one.controller->view());
    // One card alone stands at 182 and not at 32.
    QCOMPARE(oneView->cardPositions(), QList<qreal>{182});
    Fixture none(true, 0);
    none.controller->show();
    auto *noneView = qobject_cast<CaptureHistoryCarouselView *>(none.controller->view());
    QVERIFY(noneView->showsEmptyState());
    // With no entries nothing is selected.
    QVERIFY(!none.controller->model()->selectedID());
}

void TestCaptureHistoryOverlay::notchCardHoverAndActions()
{
    Fixture f(true, 2);
    f.source->clipboardList = {FakeCaptureHistorySource::clip("text", 30)};
    f.source->changed();
    auto *view = f.openCarousel();
    // Two captures and a clip give three cards, the clip last.
    QCOMPARE(view->cards().size(), 3);
    CaptureHistoryCarouselCard *clip = view->cards().at(2);
    QCOMPARE(clip->item().badge(), QString("Clip"));
    // The card was built without a drag starter and the clip is text, so no drag is offered.
    QVERIFY(!clip->offersDrag()); // no drag starter here, and a text has no file
    QVERIFY(!clip->actionBar()->isVisible());
    // The action bar stays hidden until the card is hovered.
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
    // The editor shows at once, but onClose waits for the 280 ms collapse.
    QCOMPARE(f.log, QStringList{"showEditor"});
    f.scheduler.advance(280);
    QCOMPARE(f.log, (QStringList{"showEditor", "onClose"}));
}

namespace {

// Records the drags it is asked for; every drop is accepted.
struct RecordingDragStarter : DragStarter
{
    // Records every URL it is asked to drag and reports every drop as accepted.
    bool dragFile(QWidget *, const QUrl &fileURL, const QImage &) override
    {
        dragged.append(fileURL);
        return true;
    }
    QList<QUrl> dragged;
};

} // namespace

// A carousel card drags the file the store hands out for its entry (a
// redacted capture's redacted file), and nothing when the store refuses.
void TestCaptureHistoryOverlay::cardDragCarriesWhatTheStoreHandsOut_data()
{
    QTest::addColumn<bool>("shelfEntry");
    // "other" and "refused" are answers set on the source; "own" keeps the entry's own file.
    QTest::addColumn<QString>("answer"); // "own", "other", "refused"
    QTest::newRow("capture, its own file") << false << "own";
    QTest::newRow("capture, another file") << false << "other";
    QTest::newRow("capture, refused") << false << "refused";
    QTest::newRow("shelf entry, another file") << true << "other";
    QTest::newRow("shelf entry, refused") << true << "refused";
}

void TestCaptureHistoryOverlay::cardDragCarriesWhatTheStoreHandsOut()
{
    QFETCH(bool, shelfEntry);
    QFETCH(QString, answer);
    // The source and model are built by hand, without a fixture, to test one card alone.
    FakeCaptureHistorySource source;
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/cache/QuickActions/Velmorax-Quick.png"));
    std::optional<CaptureHistoryCarouselItem> item;
    if (shelfEntry) {
        source.quickList = {FakeCaptureHistorySource::quick(QStringLiteral("shelf.png"), 1)};
        item.emplace(source.quickList.first());
    } else {
        source.historyList = {FakeCaptureHistorySource::capture(QStringLiteral("A"), CaptureMode::area,
                                                                   QStringLiteral("a.png"), 1)};
        item.emplace(source.historyList.first());
    }
    // The source answers with another file for "other" and an empty URL for "refused"; with no
    // answer set the entry's own file is handed out.
    if (answer == QLatin1String("other"))
        source.dragAnswers.insert(item->fileURL(), other);
    else if (answer == QLatin1String("refused"))
        source.dragAnswers.insert(item->fileURL(), QUrl());
    source.changed();
    CaptureHistoryModel model(true, &source, nullptr, [] {});
    RecordingDragStarter drags;
    CaptureHistoryCarouselCard card(*item, &drags);
    // The card asks the model which file to drag, so the answer set on the source decides the
    // drag.
    card.setDragFileProvider([&model](const CaptureHistoryCarouselItem &entry) { return model.dragFile(entry); });
    // The card is sized to its card rectangle plus the margin on each side, so the centre lies on
    // the card.
    card.resize(card.cardRect().size() + QSize(2, 2) * CaptureHistoryCarouselCard::margin);
    const QPoint inside = card.cardRect().center();
    QTest::mousePress(&card, Qt::LeftButton, {}, inside);
    // A move of one point with the left button held follows the press; after it the recorder holds
    // the dragged URL, or nothing when refused.
    QMouseEvent move(QEvent::MouseMove, QPointF(inside + QPoint(1, 0)), card.mapToGlobal(QPointF(inside)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&card, &move);
    // A refused answer starts no drag at all.
    if (answer == QLatin1String("refused"))
        QVERIFY(drags.dragged.isEmpty());
    else
        QCOMPARE(drags.dragged, QList<QUrl>{answer == QLatin1String("own") ? item->fileURL() : other});
}

void TestCaptureHistoryOverlay::carouselSelectionAndHoverMotion()
{
    Fixture f(true, 3);
    auto *view = f.openCarousel();
    CaptureHistoryCarouselCard *first = view->cards().at(0);
    CaptureHistoryCarouselCard *second = view->cards().at(1);
    // The first selection is direct.
    QCOMPARE(first->scale(), 1.025);
    // The first selection is set directly with no animation running.
    QCOMPARE(first->selectionAnimation()->state(), QAbstractAnimation::Stopped);

    // A move animates both cards over 0.16 s on the smooth curve; the
    // scroll follows over 0.18 s.
    f.key(Qt::Key_Right);
    for (CaptureHistoryCarouselCard *card : {first, second}) {
        QCOMPARE(card->selectionAnimation()->duration(), 160);
        QCOMPARE(card->selectionAnimation()->easingCurve(), SmoothAnimation::curve());
        QCOMPARE(card->selectionAnimation()->state(), QAbstractAnimation::Running);
    }
    QCOMPARE(view->scrollAnimation()->easingCurve(), SmoothAnimation::curve());
    // At 0 ms the newly selected card is still at its unselected scale 1.0 and shadow opacity 0.2.
    second->selectionAnimation()->setCurrentTime(0);
    QCOMPARE(second->scale(), 1.0);
    QCOMPARE(second->shadowOpacity(), 0.2);
    // Half way, 80 of 160 ms, scale and shadow radius lie between their two ends.
    second->selectionAnimation()->setCurrentTime(80);
    QVERIFY(second->scale() > 1.0 && second->scale() < 1.025);
    QVERIFY(second->shadowRadius() > 8 && second->shadowRadius() < 12);
    second->selectionAnimation()->setCurrentTime(160);
    first->selectionAnimation()->setCurrentTime(160);
    // At 160 ms the second card has reached the selected values and the first is back at 1.0.
    QCOMPARE(second->scale(), 1.025);
    QCOMPARE(second->shadowOpacity(), 0.3);
    QCOMPARE(second->shadowRadius(), 12.0);
    QCOMPARE(first->scale(), 1.0);

    // Hovering slides the bar up from the bottom edge while it fades in
    // (0.14 s); leaving reverses it and hides the bar at the end.
    HistoryNotchActionBar *bar = second->actionBar();
    // The resting top is where the bar's bottom sits on the card's bottom edge.
    const int restingTop = second->cardRect().bottom() + 1 - HistoryNotchActionBar::barHeight;
    second->setHovering(true);
    QCOMPARE(second->hoverAnimation()->duration(), 140);
    QCOMPARE(second->hoverAnimation()->easingCurve(), SmoothAnimation::curve());
    // At 0 ms the bar sits a full bar height lower, fully transparent but already visible.
    second->hoverAnimation()->setCurrentTime(0);
    QCOMPARE(bar->y(), restingTop + HistoryNotchActionBar::barHeight);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(bar->graphicsEffect());
    QCOMPARE(fade->opacity(), 0.0);
    QVERIFY(bar->isVisible());
    second->hoverAnimation()->setCurrentTime(70);
    QVERIFY(bar->y() > restingTop && bar->y() < restingTop + HistoryNotchActionBar::barHeight);
    QVERIFY(fade->opacity() > 0 && fade->opacity() < 1);
    // At 140 ms the bar rests at its top, fully opaque.
    second->hoverAnimation()->setCurrentTime(140);
    QCOMPARE(bar->y(), restingTop);
    QCOMPARE(fade->opacity(), 1.0);
    second->setHovering(false);
    // Leaving reverses the motion; the bar stays visible until the reverse ends.
    QVERIFY(bar->isVisible()); // on its way out
    second->hoverAnimation()->setCurrentTime(140);
    QVERIFY(!bar->isVisible());
}

void TestCaptureHistoryOverlay::carouselRemovalSlidesTheRow()
{
    Fixture f(true, 3);
    auto *view = f.openCarousel();
    CaptureHistoryCarouselCard *middle = view->cards().at(1);
    CaptureHistoryCarouselCard *last = view->cards().at(2);
    // Three cards 142 apart from 32.
    QCOMPARE(view->displayedPositions(), (QList<qreal>{32, 174, 316}));

    // Removing the middle card: it leaves (fade, 0.96, up and out) while the
    // last slides into its place and takes the selection, all over 0.18 s.
    middle->actionBar()->removeButton()->click();
    // The removed card is out of the list at once but kept as a leaving card while it animates.
    QCOMPARE(view->cards().size(), 2);
    QCOMPARE(view->leavingCards(), QList<CaptureHistoryCarouselCard *>{middle});
    QCOMPARE(middle->presenceAnimation()->duration(), 180);
    QCOMPARE(view->layoutAnimation()->duration(), 180);
    QCOMPARE(last->selectionAnimation()->duration(), 180);
    // At the start the last card still stands at its old place, 316.
    QCOMPARE(view->displayedPositions(), (QList<qreal>{32, 316}));
    QVERIFY(last->isSelected());
    // The last card is selected but has not grown yet.
    QCOMPARE(last->scale(), 1.0);

    view->layoutAnimation()->setCurrentTime(90);
    middle->presenceAnimation()->setCurrentTime(90);
    // Half way the last card is between 316 and 174, and the leaving card is part faded, part
    // shrunk towards 0.96 and raised from its top edge.
    QVERIFY(view->displayedPositions().at(1) < 316 && view->displayedPositions().at(1) > 174);
    QVERIFY(middle->presence() > 0 && middle->presence() < 1);
    QVERIFY(middle->scale() < 1.0 && middle->scale() > 0.96);
    QVERIFY(middle->topEdgeOffset() > 0);

    QPointer<CaptureHistoryCarouselCard> gone(middle);
    view->layoutAnimation()->setCurrentTime(180);
    middle->presenceAnimation()->setCurrentTime(180);
    // At 180 ms the row is closed up to 32, 174 and nothing is leaving.
    QCOMPARE(view->displayedPositions(), (QList<qreal>{32, 174}));
    QVERIFY(view->leavingCards().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The leaving card is deleted once deferred deletions run.
    QVERIFY(gone.isNull());

    // A change of the store's own (a new clipboard entry) is shown at once.
    f.source->clipboardList = {FakeCaptureHistorySource::clip("new", 0)};
    f.source->changed();
    QCOMPARE(view->cards().size(), 3);
    // A change coming from the source appears with no entrance: full presence, final positions.
    QCOMPARE(view->cards().first()->presence(), 1.0);
    QCOMPARE(view->displayedPositions(), (QList<qreal>{32, 174, 316}));
    QVERIFY(view->leavingCards().isEmpty());
}

void TestCaptureHistoryOverlay::expandedLayerGrowsFromTheTopCentre()
{
    Fixture f(true, 3);
    f.controller->show();
    f.scheduler.runNextTurn();
    auto *view = qobject_cast<CaptureHistoryCarouselView *>(f.controller->view());
    // The top centre of the 620-wide shell is 310, 0.
    const QPointF topCentre(310, 0);

    // Collapsed: 34 % × 6 % of its size about the top centre, 20 up; the
    // live cards wait until the shell is open.
    view->expansionAnimation()->setCurrentTime(0);
    view->opacityAnimation()->setCurrentTime(0);
    QTransform t = view->expandedLayerTransform();
    // Collapsed, the transform moves the top centre 20 up and scales by 0.34 across and 0.06 down.
    QCOMPARE(t.map(topCentre), topCentre - QPointF(0, 20));
    QCOMPARE(t.m11(), 0.34);
    QCOMPARE(t.m22(), 0.06);
    // The live card widgets stay hidden during the opening; the layer draws the cards itself.
    QVERIFY(!view->cardLayer()->isVisible());

    // Half way the layer is drawn transformed, cards included.
    const int open = view->expansionAnimation()->duration();
    // Half the opening: the scale is between 0.34 and 1 and the lift between 0 and 20.
    view->expansionAnimation()->setCurrentTime(open / 2);
    view->opacityAnimation()->setCurrentTime(open / 2);
    t = view->expandedLayerTransform();
    QVERIFY(t.m11() > 0.34 && t.m11() < 1);
    QVERIFY(t.map(topCentre).y() < 0 && t.map(topCentre).y() > -20);
    QVERIFY(!view->cardLayer()->isVisible());
    // The (dark cyan) pictures show, faded over the black shell.
    const QImage half = f.controller->panel()->grab().toImage();
    if (const QString folder = qEnvironmentVariable("VELMORAX_SHOTS"); !folder.isEmpty())
        QVERIFY(half.save(folder + "/history-notch-opening.png"));
    bool cardSeen = false;
    for (int y = 0; y < half.height() && !cardSeen; ++y) {
        for (int x = 0; x < half.width() && !cardSeen; ++x) {
            const QColor c = half.pixelColor(x, y);
            // A pixel whose green and blue both exceed its red by 30 belongs to a dark cyan
            // picture, showing the cards are drawn through the transform.
            cardSeen = c.green() > c.red() + 30 && c.blue() > c.red() + 30;
        }
    }
    QVERIFY(cardSeen);

    // Open: identity, and the cards are live widgets again.
    view->expansionAnimation()->setCurrentTime(open);
    view->opacityAnimation()->setCurrentTime(open);
    // Open: no transform left, and the card widgets are shown again.
    QVERIFY(view->expandedLayerTransform().isIdentity());
    QVERIFY(view->cardLayer()->isVisible());

    // Closing hands the cards back to the drawn layer at once.
    f.key(Qt::Key_Escape);
    view->expansionAnimation()->setCurrentTime(10);
    QVERIFY(!view->cardLayer()->isVisible());
}

void TestCaptureHistoryOverlay::cardsAreClippedAtTheShellOutline()
{
    Fixture f(true, 0);
    for (int i = 0; i < 6; ++i)
        f.source->historyList.append(
            FakeCaptureHistorySource::capture(QString::number(i), CaptureMode::area, QString::number(i) + ".png", i));
    f.source->changed();
    auto *view = f.openCarousel();
    // The card layer is the expanded shell, cut to its outline: the body
    // stands 62 in from each side, its lower corners rounded by 28.
    QCOMPARE(view->cardLayer()->geometry(), QRect(0, 0, 620, 168));
    const QRegion outline = view->cardLayer()->mask();
    // At height 100 the body runs from 62 to 558: points at 70 and 550 are in, 58 and 562 out.
    QVERIFY(outline.contains(QPoint(70, 100)));
    QVERIFY(outline.contains(QPoint(550, 100)));
    QVERIFY(!outline.contains(QPoint(58, 100)));
    QVERIFY(!outline.contains(QPoint(562, 100)));
    // Near the bottom, the rounded corner keeps out even a point just inside the side, 63, 166.
    QVERIFY(!outline.contains(QPoint(63, 166)));

    // Scroll the row 40 so the first card reaches 8 past the viewport's
    // left edge: it shows up to the shell's side and not beyond.
    QWheelEvent wheel(QPointF(310, 100), QPointF(310, 100), QPoint(), QPoint(-80, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QCOMPARE(view->scrollOffset(), 40.0);
    const QImage shot = f.controller->panel()->grab().toImage();
    // The colour of the fake's dark cyan picture, the exact colour expected on the card.
    const QRgb card = FakeCaptureHistorySource::picture(Qt::darkCyan).pixel(0, 0);
    // Outside the body only the shell's own (black) shadow remains.
    auto cardTinted = [&shot](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return c.green() > c.red() + 8 || c.blue() > c.red() + 8;
    };
    // Just inside the shell's left side, at 66, the card's picture shows.
    QCOMPARE(shot.pixel(66, 100), card);
    // Outside the side, within the corner rounding and below the body, nothing of the card shows.
    QVERIFY(!cardTinted(57, 100));
    QVERIFY(!cardTinted(61, 130));
    QVERIFY(!cardTinted(64, 167));
}

void TestCaptureHistoryOverlay::classicRowSelectionMotion()
{
    Fixture f(false);
    f.controller->show();
    auto *view = qobject_cast<ClassicCaptureHistoryView *>(f.controller->view());
    ClassicCaptureHistoryRow *first = view->rows().at(0);
    ClassicCaptureHistoryRow *third = view->rows().at(2);
    // The selected row's plate stands at opacity 0.13.
    QCOMPARE(first->plateOpacity(), 0.13);
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(200, 20));
    QCOMPARE(third->selectionAnimation()->duration(), 160);
    QCOMPARE(third->selectionAnimation()->easingCurve(), SmoothAnimation::curve());
    third->selectionAnimation()->setCurrentTime(0);
    // At 0 ms the newly selected row starts from 0.001, not from 0.
    QCOMPARE(third->plateOpacity(), 0.001);
    third->selectionAnimation()->setCurrentTime(80);
    first->selectionAnimation()->setCurrentTime(80);
    // Half way both rows are between the two values: one fading in, the other out.
    QVERIFY(third->plateOpacity() > 0.001 && third->plateOpacity() < 0.13);
    QVERIFY(first->plateOpacity() > 0.001 && first->plateOpacity() < 0.13);
    third->selectionAnimation()->setCurrentTime(160);
    // At 160 ms the third row has reached the selected opacity.
    QCOMPARE(third->plateOpacity(), 0.13);
}

void TestCaptureHistoryOverlay::screenshots()
{
    // Both forms drawn offscreen; saved when VELMORAX_SHOTS names a folder.
    const QString folder = qEnvironmentVariable("VELMORAX_SHOTS");
    for (const bool notch : {false, true}) {
        Fixture f(notch, 3);
        // A quick entry and a clip join the three captures, so every kind of entry is drawn.
        f.source->quickList = {FakeCaptureHistorySource::quick("one.png", 1)};
        f.source->clipboardList = {FakeCaptureHistorySource::clip("A copied note", 4)};
        f.source->changed();
        if (notch) {
            auto *view = f.openCarousel();
            // The second card is hovered and its hover motion run to the end, so the action bar
            // shows.
            view->cards().at(1)->setHovering(true);
            view->cards().at(1)->hoverAnimation()->setCurrentTime(SmoothAnimation::hoverCardMs);
        } else {
            f.controller->show();
        }
        const QImage shot = f.controller->panel()->grab().toImage();
        // The window: the panel and the room it leaves around it.
        QCOMPARE(shot.size(), notch ? QSize(620, 168).grownBy(DynamicNotchShellView::windowRoom()) : QSize(676, 536));
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + (notch ? "/history-notch.png" : "/history-classic.png")));
    }
}

// Generates main, which creates the application object the fixtures and widgets need and runs
// every slot.
QTEST_MAIN(TestCaptureHistoryOverlay)
#include "tst_capturehistoryoverlay.moc"
