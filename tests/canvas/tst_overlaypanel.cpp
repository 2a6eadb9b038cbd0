// The floating panel recipe on the offscreen platform: flags, attributes,
// title and level read back, showing and closing without releasing, close
// requests, frames, the input shape and the stacking of levels.
#include "support/TestSupport.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Recipe = OverlayPanel::Recipe;
// Registers the recipe type with the meta-type system so that QTest::addColumn<Recipe> and QFETCH
// can carry whole recipes through the data table.
Q_DECLARE_METATYPE(OverlayPanel::Recipe)

class TestOverlayPanel : public QObject
{
    Q_OBJECT

private slots:
    void recipeReadsBack_data();
    void recipeReadsBack();
    void closeKeepsThePanel();
    void closeRequestsGoToTheOwner();
    void framesAndAnimatedFrames();
    void frameMarginsLieOutsideTheFrame_data();
    void frameMarginsLieOutsideTheFrame();
    void inputShape();
    void levelsStackInOrder();
};

void TestOverlayPanel::recipeReadsBack_data()
{
    // The expected focus and bypass are separate columns because they do not always equal the
    // recipe's own third and fourth fields.
    QTest::addColumn<Recipe>("recipe");
    QTest::addColumn<bool>("focusable");
    QTest::addColumn<bool>("bypass");

    // A level-3 panel that asks for neither keys nor bypassing must report both as false.
    QTest::newRow("classic quick preview")
        << Recipe{"Velmorax Quick Capture", 3, false, false, QSize(356, 189)} << false << false;
    QTest::newRow("notch shelf") << Recipe{"Velmorax Quick Capture Shelf", 25, false, true, QSize(218, 38)}
                                 << false << true;
    // A key panel is never bypassed: an override-redirect window gets no keys.
    QTest::newRow("notch history")
        << Recipe{"Velmorax Capture History", 25, true, true, QSize(218, 38)} << true << false;
    // A key panel at level 3 that does not ask to bypass the window manager.
    QTest::newRow("launcher") << Recipe{"Velmorax Capture Launcher", 3, true, false, QSize(318, 68)} << true
                              << false;
}

void TestOverlayPanel::recipeReadsBack()
{
    QFETCH(Recipe, recipe);
    QFETCH(bool, focusable);
    QFETCH(bool, bypass);

    // The registry is declared before the panel, so it outlives it: locals are destroyed in
    // reverse order.
    LevelRegistry levels;
    OverlayPanel panel(recipe, &levels);
    QCOMPARE(panel.title(), recipe.title);
    // The title must reach the native window handle as well as the panel's own accessor.
    QCOMPARE(panel.windowHandle()->title(), recipe.title);
    QCOMPARE(panel.level(), recipe.level);
    QCOMPARE(panel.canBecomeKey(), focusable);
    QCOMPARE(panel.bypassesWindowManager(), bypass);
    // A new panel's frame starts at the origin with the recipe's size, e.g. (0, 0, 356, 189) for
    // the quick preview row.
    QCOMPARE(panel.frame(), QRectF(QPointF(0, 0), QSizeF(recipe.initialSize)));

    const Qt::WindowFlags flags = panel.windowFlags();
    // Only the window type bits are masked out and compared with Qt::Tool; the flags tested below
    // are hints on top of a tool window.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // WindowDoesNotAcceptFocus is set exactly when the panel cannot become key.
    QCOMPARE(flags.testFlag(Qt::WindowDoesNotAcceptFocus), !focusable);
    QCOMPARE(flags.testFlag(Qt::BypassWindowManagerHint), bypass);
    QVERIFY(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
    // Closing must neither delete the widget nor quit the application; closeKeepsThePanel depends
    // on both.
    QVERIFY(!panel.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!panel.testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!panel.isVisible());
    QVERIFY(!panel.hasBeenShown());
}

void TestOverlayPanel::closeKeepsThePanel()
{
    LevelRegistry levels;
    // Held through a QPointer so that any deletion of the panel would show up as a null pointer
    // later in the test.
    QPointer<OverlayPanel> panel = new OverlayPanel(Recipe{"Velmorax Timer", 3, false, false, QSize(100, 100)},
                                                    &levels);
    QSignalSpy closed(panel.data(), &OverlayPanel::closed);
    panel->orderFrontRegardless();
    QVERIFY(panel->isVisible());
    QVERIFY(panel->hasBeenShown());
    // orderFrontRegardless shows the panel without activating it, in line with
    // WA_ShowWithoutActivating.
    QVERIFY(!panel->isActiveWindow());
    panel->orderOut();
    QVERIFY(!panel->isVisible());
    // Hiding with orderOut is not a close: the closed signal has not fired.
    QCOMPARE(closed.count(), 0);
    panel->orderFrontRegardless();
    // Each closePanel call emits closed and bumps closeCount, even the second one on an already
    // hidden panel, giving 2 and 2 below.
    panel->closePanel();
    panel->closePanel();
    // Runs queued events so that a deferred deletion would have happened before the QPointer is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(!panel.isNull());
    QVERIFY(!panel->isVisible());
    QCOMPARE(closed.count(), 2);
    QCOMPARE(panel->closeCount(), 2);
    // Shown again after a close.
    panel->orderFrontRegardless();
    QVERIFY(panel->isVisible());
    // The panel has no parent and is not deleted on close, so the test frees it itself.
    delete panel.data();
}

void TestOverlayPanel::closeRequestsGoToTheOwner()
{
    LevelRegistry levels;
    OverlayPanel panel(Recipe{"Velmorax Capture History", 3, true, false, QSize(660, 520)}, &levels);
    panel.orderFrontRegardless();
    // Without a handler, a window-system close is a plain close.
    QVERIFY(!panel.close());
    QVERIFY(!panel.isVisible());
    QCOMPARE(panel.closeCount(), 1);

    panel.orderFrontRegardless();
    int requests = 0;
    panel.setCloseRequestHandler([&] { ++requests; });
    // With a handler installed, a close only calls it: one request, the panel still visible, and
    // closeCount still 1.
    panel.close();
    QCOMPARE(requests, 1);
    // The owner's steps decide; the panel stays until they close it.
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.closeCount(), 1);
}

void TestOverlayPanel::framesAndAnimatedFrames()
{
    LevelRegistry levels;
    OverlayPanel panel(Recipe{"Velmorax Quick Capture", 3, false, false, QSize(356, 189)}, &levels);
    panel.setFrame(QRectF(18, 693, 356, 189));
    QCOMPARE(panel.frame(), QRectF(18, 693, 356, 189));
    // Moving the origin keeps the size: (18, 693) becomes (40, 50) and 356×189 stays.
    panel.setFrameOrigin(QPointF(40, 50));
    QCOMPARE(panel.frame(), QRectF(40, 50, 356, 189));

    panel.orderFrontRegardless();
    QEasingCurve curve(QEasingCurve::OutCubic);
    panel.animateFrame(QRectF(18, 496, 356, 189), 160, curve);
    // The panel exposes its animation, so its duration, curve and end value can be checked
    // directly.
    QPropertyAnimation *animation = panel.frameAnimation();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 160);
    QCOMPARE(animation->easingCurve(), curve);
    // The end rectangle has whole coordinates, so comparing it through toRect() loses nothing.
    QCOMPARE(animation->endValue().toRect(), QRect(18, 496, 356, 189));
    // QTRY_COMPARE spins the event loop until the 160 ms animation has carried the frame to its
    // end.
    QTRY_COMPARE(panel.frame(), QRectF(18, 496, 356, 189));

    // A frame set meanwhile wins over a running animation.
    panel.animateFrame(QRectF(18, 300, 356, 189), 5000, curve);
    // The earlier animation pointer is checked below, so the panel reuses one animation object and
    // setFrame stops it.
    panel.setFrame(QRectF(18, 693, 356, 189));
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    // Waiting lets any stray animation tick run; the frame must still be the one set by hand.
    QTest::qWait(50);
    QCOMPARE(panel.frame(), QRectF(18, 693, 356, 189));

    panel.setAlpha(0);
    QCOMPARE(panel.alpha(), 0.0);
    // Alpha is clamped into 0…1: 1.5 reads back as 1.0.
    panel.setAlpha(1.5);
    QCOMPARE(panel.alpha(), 1.0);
}

void TestOverlayPanel::frameMarginsLieOutsideTheFrame_data()
{
    // The how column picks the route by which the frame gets placed.
    QTest::addColumn<QString>("how");
    QTest::newRow("frame set") << "set";
    QTest::newRow("origin set") << "origin";
    QTest::newRow("animated") << "animated";
    // Margins applied only after the panel is placed must still shift the window around the frame.
    QTest::newRow("margins set on a placed panel") << "margins last";
}

// A window with room around its panel (the history card's clear 8-point
// margin, the launcher's room around its pill) is placed by the panel: the
// frame stands where it is put and the window around it, however it got
// there; the content fills the window.
void TestOverlayPanel::frameMarginsLieOutsideTheFrame()
{
    QFETCH(QString, how);
    LevelRegistry levels;
    OverlayPanel panel(Recipe{"Velmorax Capture History", 3, true, false, QSize(660, 520)}, &levels);
    auto *content = new QWidget;
    panel.setContent(content);
    const QMargins margins(8, 8, 8, 8);
    const QRectF placed(390, 106, 660, 520);
    // In every row but the last, the margins are set before the panel is shown.
    if (how != "margins last")
        panel.setFrameMargins(margins);
    // Adding margins leaves the frame's size alone: still 660×520.
    QCOMPARE(panel.frame().size(), QSizeF(660, 520));
    panel.orderFrontRegardless();
    if (how == "set" || how == "margins last") {
        panel.setFrame(placed);
    } else if (how == "origin") {
        panel.setFrameOrigin(placed.topLeft());
    } else {
        panel.animateFrame(placed, 60, QEasingCurve(QEasingCurve::OutCubic));
        // Waits for the 60 ms animation to stop rather than for the frame value.
        QTRY_COMPARE(panel.frameAnimation()->state(), QAbstractAnimation::Stopped);
    }
    if (how == "margins last")
        panel.setFrameMargins(margins);
    QCOMPARE(panel.frame(), placed);
    // The window grows by the 8-point margin on each side: 390−8 = 382, 106−8 = 98, 660+16 = 676,
    // 520+16 = 536.
    QCOMPARE(panel.geometry(), QRect(382, 98, 676, 536));
    // The content widget covers the whole window, margins included.
    QCOMPARE(content->geometry(), QRect(0, 0, 676, 536));
}

void TestOverlayPanel::inputShape()
{
    LevelRegistry levels;
    OverlayPanel panel(Recipe{"Velmorax Quick Capture Shelf", 25, false, true, QSize(500, 212)}, &levels);
    // With no input shape, every point accepts input.
    QVERIFY(panel.acceptsInputAt(QPointF(5, 5)));
    QPainterPath body;
    body.addRect(50, 0, 400, 212);
    // The shape spans x 50…450 over the full height, so (5, 5) falls outside it and (250, 100)
    // falls inside.
    panel.setInputShape(body);
    QVERIFY(!panel.acceptsInputAt(QPointF(5, 5)));
    QVERIFY(panel.acceptsInputAt(QPointF(250, 100)));
    // std::nullopt clears the shape, and the whole window accepts input again.
    panel.setInputShape(std::nullopt);
    QVERIFY(panel.acceptsInputAt(QPointF(5, 5)));
}

void TestOverlayPanel::levelsStackInOrder()
{
    LevelRegistry levels;
    // Every panel shares one registry; unique_ptr lets the test destroy one of them partway
    // through with reset().
    auto make = [&](int level) {
        return std::make_unique<OverlayPanel>(Recipe{"Velmorax Quick Capture", level, false, false, QSize(50, 50)},
                                              &levels);
    };
    auto notch = make(25);
    auto first = make(3);
    auto second = make(4);
    auto third = make(5);
    // The level-30 panel is never ordered front and is missing from every stacking order below, so
    // only shown panels are listed.
    auto hidden = make(30);
    notch->orderFrontRegardless();
    third->orderFrontRegardless();
    first->orderFrontRegardless();
    second->orderFrontRegardless();
    // Bottom to top by level, whatever order they were shown in: 3, 4, 5, 25.
    QCOMPARE(levels.stackingOrder(),
             (QList<OverlayPanel *>{first.get(), second.get(), third.get(), notch.get()}));

    // Equal levels: the one ordered front last is on top.
    second->setLevel(3);
    // second now ties first at level 3; it was ordered front after first, so it stays above it.
    QCOMPARE(levels.stackingOrder(),
             (QList<OverlayPanel *>{first.get(), second.get(), third.get(), notch.get()}));
    first->orderFrontRegardless();
    // Ordering first front again lifts it above second within level 3.
    QCOMPARE(levels.stackingOrder(),
             (QList<OverlayPanel *>{second.get(), first.get(), third.get(), notch.get()}));
    // A panel going away leaves the others in order.
    third.reset();
    notch->orderOut();
    // Destroying third and hiding notch take both out and leave the rest in order.
    QCOMPARE(levels.stackingOrder(), (QList<OverlayPanel *>{second.get(), first.get()}));
}

QTEST_MAIN(TestOverlayPanel)
#include "tst_overlaypanel.moc"
