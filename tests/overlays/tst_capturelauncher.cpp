// The capture launcher: placement and fade, the key table (wrapping moves,
// digits by the unmodified key, keypad digits, Shift+1 passing), choosing
// (close before the capture), closes without a guard, and dragging.
#include "support/FakeScreenInfo.h"
#include "support/ManualScheduler.h"

#include "canvas/LevelRegistry.h"
#include "overlays/CaptureLauncherNotifications.h"
#include "overlays/CaptureLauncherOptionView.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/CaptureLauncherPanel.h"
#include "overlays/CaptureLauncherView.h"
#include "preview/SmoothAnimation.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QTest>
#include <QVariantAnimation>

namespace {

// Builds one launcher controller over two fake screens, a manual scheduler and its own key
// monitor. The controller's two callbacks write to `log`, so each test can read which callbacks
// ran and in what order.
struct Fixture
{
    FakeScreenInfo screens;
    ManualScheduler scheduler;
    KeyMonitor keys{qApp};
    NotificationHub hub;
    LevelRegistry levels;
    QStringList log;
    // A guarded pointer, so it turns null once the controller is deleted after a close. Then the
    // destructor's delete acts on null and does nothing.
    QPointer<CaptureLauncherOverlayController> controller;

    Fixture()
    {
        // The second screen sits right of the main one, spanning x 1440 to 2720, and is 100 points
        // shorter. The clamping rows below rely on these sizes.
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 30),
                              FakeScreenInfo::screen(QRectF(1440, 0, 1280, 800), 0, 0, "FAKE-2")};
        OverlayServices services;
        services.screens = &screens;
        services.scheduler = &scheduler;
        services.keys = &keys;
        services.hub = &hub;
        services.levels = &levels;
        controller = new CaptureLauncherOverlayController(
            services,
            [this](CaptureMode mode) {
                // The capture entry notes whether the key monitor was still installed and the
                // panel still visible at that moment. The key table expects bare "capture Window",
                // which proves both were gone before the capture ran.
                log << "capture " + rawValue(mode) + (controller && controller->hasKeyMonitor() ? " monitored" : "")
                           + (controller && controller->panel()->isVisible() ? " visible" : "");
            },
            [this] { log << "onClose"; });
    }
    ~Fixture() { delete controller.data(); }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the panel widget, so they reach whatever handler the panel routes them to.
        QTest::keyClick(controller->panel(), Qt::Key(qtKey), modifiers);
    }
    int selected() const { return controller->view()->selectedIndex(); }
};

} // namespace

class TestCaptureLauncher : public QObject
{
    Q_OBJECT

private slots:
    void placedAndFadedIn();
    void optionsAndHelp();
    void contentIsCentredInTheFrame_data();
    void contentIsCentredInTheFrame();
    void arrowsWrap();
    void keyTable_data();
    void keyTable();
    void returnCapturesTheHighlightedMode();
    void closeHasNoGuard();
    void moveNotificationWithoutDirectionIsIgnored();
    void dragThresholdKeepsClicks();
    void dropIsClampedInsideTheScreen_data();
    void dropIsClampedInsideTheScreen();
    void screenshot();
};

void TestCaptureLauncher::placedAndFadedIn()
{
    Fixture f;
    QCOMPARE(f.controller->panel()->title(), QString("Velmorax Capture Launcher"));
    QCOMPARE(f.controller->panel()->level(), 3);
    QVERIFY(f.controller->panel()->canBecomeKey());
    // Placement example: (1440 − 280) / 2 = 580, and 814 + 52 = 866, which is 900 − 34.
    f.controller->show();
    // The pill, centred, its bottom 34 above the bottom of the main visible
    // frame; the 318 × 68 window leaves room around it.
    QCOMPARE(f.controller->panel()->frame(), QRectF(580, 814, 280, 52));
    // The window adds (318 − 280) / 2 = 19 on each side and (68 − 52) / 2 = 8 above and below.
    // That gives 580 − 19 = 561 and 814 − 8 = 806.
    QCOMPARE(f.controller->panel()->geometry(), QRect(561, 806, 318, 68));
    QCOMPARE(f.controller->fadeAnimation()->duration(), 140);
    QCOMPARE(f.controller->fadeAnimation()->endValue().toReal(), 1.0);
    QVERIFY(f.controller->hasKeyMonitor());
    // Selection starts on the first option, Area.
    QCOMPARE(f.selected(), 0);
}

void TestCaptureLauncher::optionsAndHelp()
{
    Fixture f;
    QStringList help;
    for (CaptureLauncherOptionView *button : f.controller->view()->optionButtons())
        help << button->toolTip();
    // Tooltip order matches the digit keys 1 to 5 that the key table checks.
    QCOMPARE(help, (QStringList{"1 Area", "2 App", "3 Window", "4 Full", "5 Timer"}));
    QCOMPARE(f.controller->view()->dismissButton()->toolTip(), QString("Dismiss"));
    // These are the resting faces: the selected option is scaled to 1.08, and an unselected
    // option's symbol is dimmed to 0.62. The arrow test animates toward these same end values.
    QCOMPARE(f.controller->view()->optionButtons().first()->scale(), 1.08);
    QCOMPARE(f.controller->view()->optionButtons().at(1)->symbolOpacity(), 0.62);
}

void TestCaptureLauncher::contentIsCentredInTheFrame_data()
{
    QTest::addColumn<QString>("part");
    QTest::newRow("the row of buttons") << "buttons";
    QTest::newRow("the pill") << "pill";
}

// The room the buttons do not need lies equally on both sides of them, and
// of the pill around them, inside the 318 × 68 frame.
void TestCaptureLauncher::contentIsCentredInTheFrame()
{
    QFETCH(QString, part);
    Fixture f;
    f.controller->show();
    CaptureLauncherView *view = f.controller->view();
    QCOMPARE(view->size(), QSize(318, 68));
    QRect content;
    if (part == "pill") {
        content = view->pill()->geometry();
    } else {
        for (CaptureLauncherOptionView *button : view->optionButtons())
            content |= QRect(button->mapTo(view, QPoint(0, 0)), button->size());
        content |= QRect(view->dismissButton()->mapTo(view, QPoint(0, 0)), view->dismissButton()->size());
        // Six 38-point buttons, 6 points apart, side by side.
        QCOMPARE(content.width(), 6 * 38 + 5 * 6);
    }
    const int left = content.left();
    // QRect::right() is left + width − 1, so 1 is taken off the view width. For example, a 258 row
    // in 318 gives left 30 and right 318 − 1 − 287 = 30.
    const int right = view->width() - 1 - content.right();
    const int top = content.top();
    const int bottom = view->height() - 1 - content.bottom();
    QVERIFY2(qAbs(left - right) <= 1, qPrintable(QString("left %1, right %2").arg(left).arg(right)));
    QVERIFY2(qAbs(top - bottom) <= 1, qPrintable(QString("top %1, bottom %2").arg(top).arg(bottom)));
    // The pill wraps the row with its padding and no more.
    if (part == "pill")
        QCOMPARE(content.size(), QSize(6 * 38 + 5 * 6 + 2 * 11, 38 + 2 * 7));
}

void TestCaptureLauncher::arrowsWrap()
{
    Fixture f;
    f.controller->show();
    // Left from index 0 wraps around to the last option, index 4.
    f.key(Qt::Key_Left);
    QCOMPARE(f.selected(), 4); // Area → Timer
    // The move animates both faces over 0.14 s on the smooth curve.
    CaptureLauncherOptionView *timer = f.controller->view()->optionButtons().at(4);
    CaptureLauncherOptionView *area = f.controller->view()->optionButtons().at(0);
    QCOMPARE(timer->selectionAnimation()->duration(), 140);
    QCOMPARE(timer->selectionAnimation()->easingCurve(), SmoothAnimation::curve());
    QCOMPARE(timer->selectionAnimation()->state(), QAbstractAnimation::Running);
    // The animation clock is set by hand to half of 140 ms, so mid-way values can be sampled
    // without running the event loop.
    timer->selectionAnimation()->setCurrentTime(70);
    area->selectionAnimation()->setCurrentTime(70);
    QVERIFY(timer->scale() > 1.0 && timer->scale() < 1.08);
    // Area is leaving the selection, so its symbol opacity lies between its unselected and
    // selected values.
    QVERIFY(area->symbolOpacity() > 0.62 && area->symbolOpacity() < 0.94);
    timer->selectionAnimation()->setCurrentTime(140);
    area->selectionAnimation()->setCurrentTime(140);
    QCOMPARE(timer->scale(), 1.08);
    QCOMPARE(area->symbolOpacity(), 0.62);
    f.key(Qt::Key_Right);
    QCOMPARE(f.selected(), 0); // Timer → Area
    // Right takes the selection to 1, and Shift+Right still moves it, to 2. The Shift modifier
    // does not stop arrow movement.
    f.key(Qt::Key_Right);
    f.key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.selected(), 2);
    // Moving the selection never closes the launcher or captures.
    QVERIFY(f.log.isEmpty());
}

void TestCaptureLauncher::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("log");

    // A digit first closes the launcher, then asks for the capture. Key 3 maps to Window.
    QTest::newRow("3 captures a window") << int(Qt::Key_3) << 0 << QStringList{"onClose", "capture Window"};
    // A keypad digit counts like a top-row digit. The raw mode value logged is "Full Screen", even
    // though the tooltip says "Full".
    QTest::newRow("keypad 4") << int(Qt::Key_4) << int(Qt::KeypadModifier)
                              << QStringList{"onClose", "capture Full Screen"};
    // Control does not stop 5 from being read as a digit.
    QTest::newRow("control 5") << int(Qt::Key_5) << int(Qt::ControlModifier)
                               << QStringList{"onClose", "capture Timer"};
    // Shift+1 arrives as Key_Exclam, so nothing is captured or closed.
    QTest::newRow("shift 1 is no digit") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << QStringList{};
    // Only 1 to 5 map to modes; 6 falls through like any other unmapped key.
    QTest::newRow("6 passes") << int(Qt::Key_6) << 0 << QStringList{};
    QTest::newRow("letter passes") << int(Qt::Key_A) << 0 << QStringList{};
    QTest::newRow("tab passes") << int(Qt::Key_Tab) << 0 << QStringList{};
    QTest::newRow("space passes") << int(Qt::Key_Space) << 0 << QStringList{};
    QTest::newRow("escape closes without a capture") << int(Qt::Key_Escape) << 0 << QStringList{"onClose"};
}

void TestCaptureLauncher::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, log);

    Fixture f;
    f.controller->show();
    f.key(key, Qt::KeyboardModifiers(modifiers));
    // The capture is asked for after the launcher closed and dropped its monitor.
    QCOMPARE(f.log, log);
    // While the launcher is open, the monitor holds one handler. Any row that closes leaves zero.
    QCOMPARE(f.keys.handlerCount(), log.isEmpty() ? 1 : 0);
}

void TestCaptureLauncher::returnCapturesTheHighlightedMode()
{
    Fixture f;
    f.controller->show();
    // Hovering Window highlights it; Return captures it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(f.controller->view()->optionButtons().at(2), &enter);
    QCOMPARE(f.selected(), 2);
    // Keypad Enter acts like Return.
    f.key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.log, (QStringList{"onClose", "capture Window"}));
    QVERIFY(!f.controller->panel()->isVisible());
}

void TestCaptureLauncher::closeHasNoGuard()
{
    Fixture f;
    f.controller->show();
    f.controller->close();
    // A second close runs onClose again, since nothing records that the launcher already closed.
    f.controller->close();
    QCOMPARE(f.log, (QStringList{"onClose", "onClose"}));
    QCOMPARE(f.keys.handlerCount(), 0);
    // Close queues the controller for deferred deletion. Flushing those events deletes it and
    // nulls the guarded pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.controller.isNull());
}

void TestCaptureLauncher::moveNotificationWithoutDirectionIsIgnored()
{
    Fixture f;
    f.controller->show();
    f.hub.post(CaptureLauncherNotifications::moveSelection);
    // A post with no payload and one with a plain int are both ignored. Only a
    // CaptureLauncherSelectionDirection value moves the selection.
    f.hub.post(CaptureLauncherNotifications::moveSelection, QVariant(1));
    QCOMPARE(f.selected(), 0);
    f.hub.post(CaptureLauncherNotifications::moveSelection,
               QVariant::fromValue(CaptureLauncherSelectionDirection::next));
    QCOMPARE(f.selected(), 1);
}

void TestCaptureLauncher::dragThresholdKeepsClicks()
{
    Fixture f;
    f.controller->show();
    CaptureLauncherOptionView *window = f.controller->view()->optionButtons().at(2);
    const QRectF start = f.controller->panel()->frame();
    // 13 points: no drag, the click still captures.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(19, 19));
    QMouseEvent move(QEvent::MouseMove, QPointF(32, 19), window->mapToGlobal(QPointF(32, 19)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QCOMPARE(f.controller->panel()->frame(), start);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(32, 19));
    QCOMPARE(f.log, (QStringList{"onClose", "capture Window"}));

    // 40 points: the pill moves and the button does not click.
    Fixture g;
    g.controller->show();
    CaptureLauncherOptionView *area = g.controller->view()->optionButtons().at(0);
    const QRectF origin = g.controller->panel()->frame();
    const QPointF pressGlobal = area->mapToGlobal(QPointF(19, 19));
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(19, 19));
    // This move is (40, −10) from the press, about 41 points, well past the threshold. The frame
    // then follows the global delta exactly.
    QMouseEvent drag(QEvent::MouseMove, QPointF(59, 9), pressGlobal + QPointF(40, -10), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drag);
    QCOMPARE(g.controller->panel()->frame().topLeft(), origin.topLeft() + QPointF(40, -10));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(59, 9), pressGlobal + QPointF(40, -10), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // A release that ends a drag is not a click, so nothing is logged.
    QApplication::sendEvent(area, &release);
    QVERIFY(g.log.isEmpty());
    QCOMPARE(g.controller->panel()->frame().topLeft(), origin.topLeft() + QPointF(40, -10));
}

void TestCaptureLauncher::dropIsClampedInsideTheScreen_data()
{
    QTest::addColumn<QSizeF>("translation");
    QTest::addColumn<QPointF>("origin");

    // The 280 × 52 pill from (580, 814): main visible frame (0, 30, 1440, 870).
    QTest::newRow("inside stays") << QSizeF(-100, -300) << QPointF(480, 514);
    // 814 + 200 = 1014 is pulled back to 900 − 52 − 12 = 836, keeping a 12-point margin from the
    // bottom.
    QTest::newRow("past the bottom") << QSizeF(0, 200) << QPointF(580, 900 - 52 - 12);
    // 580 − 700 = −120 is clamped to 12.
    QTest::newRow("past the left") << QSizeF(-700, 0) << QPointF(12, 814);
    // 814 − 900 = −86 becomes 30 + 12 = 42, below the top inset.
    QTest::newRow("past the top, under the panel") << QSizeF(0, -900) << QPointF(580, 42);
    // Dropped across the bottom of the lower second screen: kept inside that one.
    QTest::newRow("onto the second screen") << QSizeF(2000, -40) << QPointF(2720 - 280 - 12, 800 - 52 - 12);
}

void TestCaptureLauncher::dropIsClampedInsideTheScreen()
{
    QFETCH(QSizeF, translation);
    QFETCH(QPointF, origin);
    Fixture f;
    f.controller->show();
    // The half step followed by the full step must still end at start + translation. The "inside
    // stays" row (480 = 580 − 100) shows that each moveBy is measured from the drag start, not
    // added to the one before.
    f.controller->moveBy(QSizeF(translation.width() / 2, translation.height() / 2));
    f.controller->moveBy(translation);
    f.controller->finishDrag(translation);
    QCOMPARE(f.controller->panel()->frame().topLeft(), origin);
}

void TestCaptureLauncher::screenshot()
{
    Fixture f;
    f.controller->show();
    // One Right press, so the shot shows the second option highlighted.
    f.key(Qt::Key_Right);
    const QImage shot = f.controller->panel()->grab().toImage();
    QCOMPARE(shot.size(), QSize(318, 68));
    // The picture is written out only when this environment variable names a folder.
    const QString folder = qEnvironmentVariable("VELMORAX_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + "/launcher.png"));
}

// QTEST_MAIN creates the QApplication that qApp refers to in each fixture's KeyMonitor.
QTEST_MAIN(TestCaptureLauncher)
#include "tst_capturelauncher.moc"
