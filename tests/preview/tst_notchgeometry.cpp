// Where notch and classic overlays go: the target-screen chain with edge
// points and no screen, the notch test, notch frames with index and step, the
// body inset, the classic origins, and the screen a panel lies on.
#include "support/FakeScreenInfo.h"
#include "support/TestSupport.h"

#include "preview/ClassicOverlayGeometry.h"
#include "preview/DynamicNotchOverlayGeometry.h"

#include <QTest>

#include <optional>

namespace G = DynamicNotchOverlayGeometry;
namespace C = ClassicOverlayGeometry;

namespace {

// A 1440 x 900 screen with a 25-point top panel, and a notched 1280 x 800 one
// to its right, lower by 100.
FakeScreenInfo twoScreens(const QPointF &pointer, int main = 0)
{
    // Screen 0 is LEFT and screen 1 is RIGHT. The right one gets 32 where the left gets 0, and it
    // is the screen the notch rows below expect to report a notch.
    FakeScreenInfo info;
    info.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 25, 0, "LEFT"),
                       FakeScreenInfo::screen(QRectF(1440, 100, 1280, 800), 25, 32, "RIGHT")};
    info.pointerLocation = pointer;
    // main defaults to 0. The rows show that targetScreen falls back to it when the pointer is on
    // no screen, and that a main of -1 falls back further to screen 0.
    info.mainIndex = main;
    return info;
}

} // namespace

// Each _data slot adds columns and rows, and Qt Test runs the slot of the same name once per row,
// fetching that row's values.
class TestNotchGeometry : public QObject
{
    Q_OBJECT

private slots:
    void targetScreen_data();
    void targetScreen();
    void noScreenAtAll();
    void frameHangsFromTheTop_data();
    void frameHangsFromTheTop();
    void bodyInset_data();
    void bodyInset();
    void quickPreviewStack_data();
    void quickPreviewStack();
    void stackStaysOnItsMonitor_data();
    void stackStaysOnItsMonitor();
    void historyAndLauncherOrigins();
    void historySize_data();
    void historySize();
    void launcherDrop_data();
    void launcherDrop();
    void panelScreen_data();
    void panelScreen();
};

// The rows fix the order of choice. A valid preferred index wins over the pointer, while an
// unknown one (7) is ignored. Next comes the screen holding the pointer, then main, then screen 0.
void TestNotchGeometry::targetScreen_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("main");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("notch");

    QTest::newRow("inside the left screen") << QPointF(700, 400) << 1 << -1 << 0 << false;
    QTest::newRow("inside the notched screen") << QPointF(2000, 400) << 0 << -1 << 1 << true;
    // The shared edge x = 1440 is the left screen's right edge: outside it.
    QTest::newRow("on the shared edge") << QPointF(1440, 400) << 0 << -1 << 1 << true;
    QTest::newRow("on the left edge") << QPointF(0, 400) << 1 << -1 << 0 << false;
    // The top edge (bottom-left coordinates' maximum y) lies outside: main.
    QTest::newRow("on the top edge") << QPointF(700, 0) << 1 << -1 << 1 << true;
    QTest::newRow("on the bottom edge") << QPointF(700, 900) << 1 << -1 << 0 << false;
    // The right screen spans y 100 to 900, so y 50 lies on no screen and the result is main, 0.
    QTest::newRow("above the right screen") << QPointF(2000, 50) << 0 << -1 << 0 << false;
    QTest::newRow("off every screen, main 1") << QPointF(-5, -5) << 1 << -1 << 1 << true;
    QTest::newRow("off every screen, no main") << QPointF(-5, -5) << -1 << -1 << 0 << false;
    QTest::newRow("preferred wins") << QPointF(700, 400) << 0 << 1 << 1 << true;
    QTest::newRow("unknown preference") << QPointF(700, 400) << 1 << 7 << 0 << false;
}

void TestNotchGeometry::targetScreen()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, main);
    QFETCH(int, preferred);
    QFETCH(int, target);
    QFETCH(bool, notch);

    // screenHasNotch makes the same choice, so notch is true in exactly the rows whose target is
    // 1.
    const FakeScreenInfo info = twoScreens(pointer, main);
    QCOMPARE(G::targetScreen(info, preferred), target);
    QCOMPARE(G::screenHasNotch(info, preferred), notch);
}

// With an empty screen list, the screen queries answer -1 and false, and the geometry is still
// computed rather than refused.
void TestNotchGeometry::noScreenAtAll()
{
    FakeScreenInfo none;
    none.pointerLocation = QPointF(10, 10);
    QCOMPARE(G::targetScreen(none), -1);
    QCOMPARE(G::screenHasNotch(none), false);
    // Relative to the zero rectangle: x = -width / 2, each index one step down.
    QCOMPARE(G::frame(none, QSizeF(500, 212), 0, -1, 222), QRectF(-250, 0, 500, 212));
    // Without a step, the index moves the frame by its height plus 10. Here that is 168 + 10 =
    // 178, so index 2 lands 356 down.
    QCOMPARE(G::frame(none, QSizeF(620, 168), 2), QRectF(-310, 356, 620, 168));
    // x is 18 from the left edge. Index 1's bottom sits 18 + 197 above the frame's bottom at 0,
    // and the card is 189 high.
    QCOMPARE(C::quickPreviewOrigin(none, -1, 1), QPointF(18, -18 - 197 - 189));
    // The history card is centred (-660 / 2 = -330) and placed 76 below the frame's top.
    QCOMPARE(C::historyOrigin(none, QSizeF(660, 520)), QPointF(-330, 76));
}

void TestNotchGeometry::frameHangsFromTheTop_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("step"); // 0: none given
    QTest::addColumn<QRectF>("frame");

    // Traced for the right screen: x 1830 = 1440 + 640 - 250, and y 100 is the whole frame's top,
    // not the top of the frame below the panel. On the left screen the 218-wide collapsed frame
    // gives x = 720 - 109 = 611.
    const QSizeF preview = G::quickPreviewSize;
    const QSizeF history = G::historyCarouselSize;
    QTest::newRow("preview 0") << QPointF(2000, 400) << preview << 0 << 222.0 << QRectF(1830, 100, 500, 212);
    QTest::newRow("preview 2 is 444 lower") << QPointF(2000, 400) << preview << 2 << 222.0
                                            << QRectF(1830, 544, 500, 212);
    QTest::newRow("history without a step") << QPointF(2000, 400) << history << 1 << 0.0
                                            << QRectF(1770, 278, 620, 168);
    QTest::newRow("history 2 without a step") << QPointF(2000, 400) << history << 2 << 0.0
                                              << QRectF(1770, 456, 620, 168);
    QTest::newRow("left screen, full frame") << QPointF(10, 10) << G::collapsedSize << 0 << 0.0
                                             << QRectF(611, 0, 218, 38);
}

void TestNotchGeometry::frameHangsFromTheTop()
{
    QFETCH(QPointF, pointer);
    QFETCH(QSizeF, size);
    QFETCH(int, index);
    QFETCH(double, step);
    QFETCH(QRectF, frame);

    const FakeScreenInfo info = twoScreens(pointer);
    // A step of 0 becomes nullopt, so frame falls back to its own height-based step.
    const std::optional<qreal> stackStep = step > 0 ? std::optional<qreal>(step) : std::nullopt;
    QCOMPARE(G::frame(info, size, index, -1, stackStep), frame);
    // The same through a preferred screen, whatever the pointer.
    const int target = G::targetScreen(info);
    // Here the pointer is on no screen and main is the other screen, so only the preferred index
    // can give the same frame.
    const FakeScreenInfo elsewhere = twoScreens(QPointF(-100, -100), target == 0 ? 1 : 0);
    QCOMPARE(G::frame(elsewhere, size, index, target, stackStep), frame);
}

// The rows fit an inset of 10 % of the width held between 38 and 64, with body = width - 2 ×
// inset. For example, 300 gives 30, raised to 38, and a body of 300 - 76 = 224. 700 gives 70, cut
// to 64, and a body of 572.
void TestNotchGeometry::bodyInset_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("body");
    QTest::newRow("quick preview") << 500.0 << 50.0 << 400.0;
    QTest::newRow("history") << 620.0 << 62.0 << 496.0;
    QTest::newRow("at least 38") << 300.0 << 38.0 << 224.0;
    QTest::newRow("at most 64") << 700.0 << 64.0 << 572.0;
    QTest::newRow("collapsed panel") << 218.0 << 38.0 << 142.0;
}

void TestNotchGeometry::bodyInset()
{
    QFETCH(double, width);
    QFETCH(double, inset);
    QFETCH(double, body);
    QCOMPARE(G::expandedBodyInset(width), inset);
    QCOMPARE(G::expandedBodyWidth(width), body);
}

void TestNotchGeometry::quickPreviewStack_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("panelScreen");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("origin");

    // The visible frames: (0, 25, 1440, 875) and (1440, 125, 1280, 775).
    // Index i's bottom edge sits 18 + i × 197 above the frame's bottom.
    QTest::newRow("0 on the panel's screen") << QPointF(10, 10) << 1 << 0 << QPointF(1458, 900 - 18 - 189);
    // 215 = 18 + 197 for index 1, and 412 = 18 + 2 × 197 for index 2. Both visible frames end at y
    // 900, and the card is 189 high.
    QTest::newRow("1") << QPointF(10, 10) << 1 << 1 << QPointF(1458, 900 - 215 - 189);
    QTest::newRow("2") << QPointF(10, 10) << 1 << 2 << QPointF(1458, 900 - 412 - 189);
    // With no panel screen (-1), the pointer's screen is used, then main 0 when the pointer is on
    // no screen.
    QTest::newRow("never shown: the pointer's screen") << QPointF(700, 400) << -1 << 0
                                                       << QPointF(18, 900 - 18 - 189);
    QTest::newRow("off screen: the main one") << QPointF(-1, -1) << -1 << 0 << QPointF(18, 900 - 18 - 189);
}

void TestNotchGeometry::quickPreviewStack()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, panelScreen);
    QFETCH(int, index);
    QFETCH(QPointF, origin);
    QCOMPARE(C::quickPreviewOrigin(twoScreens(pointer), panelScreen, index), origin);
}

// Monitors of different sizes and scales, each with a 20-pixel bar at its
// bottom: the stack goes on the monitor under the pointer's device pixel,
// and every card of it stays inside that monitor's visible frame. Where
// three do not fit, the ones that do not stand 18 below the frame's top,
// over the cards beneath them.
void TestNotchGeometry::stackStaysOnItsMonitor_data()
{
    QTest::addColumn<QList<ScreenDescription>>("screens");
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QList<qreal>>("tops"); // of cards 0, 1, 2

    // Visible frames are in points: the device size less the 20-pixel bar, divided by the scale. B
    // gives 1366 / 2 = 683 wide and (768 - 20) / 2 = 374 high.
    const ScreenDescription tallAt1 = FakeScreenInfo::monitor(QRect(0, 0, 1920, 1080), 1, "A", 20);
    const ScreenDescription shortAt2 = FakeScreenInfo::monitor(QRect(1920, 0, 1366, 768), 2, "B", 20);
    // Visible frames: A (0, 0, 1920, 1060), B (1920, 0, 683, 374).
    QTest::newRow("tall monitor at 1x") << QList<ScreenDescription>{tallAt1, shortAt2} << QPoint(1919, 1079) << "A"
                                        << QList<qreal>{853, 656, 459};
    QTest::newRow("short monitor at 2x, its last column")
        << QList<ScreenDescription>{tallAt1, shortAt2} << QPoint(3285, 100) << "B" << QList<qreal>{167, 18, 18};
    QTest::newRow("short monitor at 2x, its last row")
        << QList<ScreenDescription>{tallAt1, shortAt2} << QPoint(2000, 767) << "B" << QList<qreal>{167, 18, 18};
    QTest::newRow("short monitor at 2x on the left")
        << QList<ScreenDescription>{FakeScreenInfo::monitor(QRect(0, 0, 1366, 768), 2, "B", 20),
                                    FakeScreenInfo::monitor(QRect(1366, 0, 1920, 1080), 1, "A", 20)}
        << QPoint(1365, 767) << "B" << QList<qreal>{167, 18, 18};
    // The visible frame is (1800 - 20) / 2 = 890 high, so card 0 is at 890 - 207 = 683.
    QTest::newRow("2880 x 1800 at 2x") << QList<ScreenDescription>{FakeScreenInfo::monitor(QRect(0, 0, 2880, 1800), 2, "C", 20)}
                                       << QPoint(2879, 1799) << "C" << QList<qreal>{683, 486, 289};
    QTest::newRow("1366 x 768 at 1.5x")
        << QList<ScreenDescription>{FakeScreenInfo::monitor(QRect(0, 0, 1366, 768), 1.5, "D", 21)} << QPoint(10, 10)
        << "D" << QList<qreal>{498 - 207, 498 - 404, 18};
}

void TestNotchGeometry::stackStaysOnItsMonitor()
{
    QFETCH(QList<ScreenDescription>, screens);
    QFETCH(QPoint, device);
    QFETCH(QString, screen);
    QFETCH(QList<qreal>, tops);

    FakeScreenInfo info;
    info.screenList = screens;
    info.devicePointerLocation = device;
    // Where a rounded device-independent pointer would lie: off every screen.
    info.pointerLocation = QPointF(-1, -1);
    // Since pointerLocation lies on no screen, the monitor has to come from devicePointerLocation.
    const int index = G::targetScreen(info);
    QVERIFY(index >= 0);
    const ScreenDescription &target = screens.at(index);
    QCOMPARE(target.name, screen);
    for (int i = 0; i < 3; ++i) {
        const QRectF card(C::quickPreviewOrigin(info, -1, i), C::quickPreviewSize);
        // Every card keeps the 18-point left inset of its monitor's visible frame.
        QCOMPARE(card.left(), target.visibleFrame.left() + 18);
        QCOMPARE(card.top(), target.visibleFrame.top() + tops.at(i));
        QVERIFY2(target.visibleFrame.contains(card), qPrintable(QStringLiteral("card %1").arg(i)));
        // The notch stack hangs inside the whole frame.
        QVERIFY(target.frame.contains(G::frame(info, G::quickPreviewSize, i, -1, 222)));
    }
}

void TestNotchGeometry::historyAndLauncherOrigins()
{
    // The main screen's visible frame, whatever the pointer.
    const FakeScreenInfo info = twoScreens(QPointF(10, 10), 1);
    // Main is 1: centred at 1440 + 640 and 76 below its visible top of 125. The launcher is
    // centred with its bottom 34 above y 900.
    QCOMPARE(C::historyOrigin(info, QSizeF(660, 520)), QPointF(1440 + 640 - 330, 125 + 76));
    QCOMPARE(C::launcherOrigin(info, QSizeF(318, 68)), QPointF(1440 + 640 - 159, 900 - 34 - 68));
    // A main of 5 is out of range, so screen 0 is used, centred at 720 and 25 at its top, even
    // though the pointer lies on screen 1.
    FakeScreenInfo noMain = twoScreens(QPointF(2000, 400), 5);
    QCOMPARE(C::historyOrigin(noMain, QSizeF(660, 520)), QPointF(720 - 330, 25 + 76));
}

// The card keeps 24 from the sides and the bottom and starts 76 below the visible top. It shrinks
// only where the frame lacks that room.
void TestNotchGeometry::historySize_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("room for the whole card") << QRectF(0, 0, 1440, 900) << QSizeF(660, 520);
    // 1920 x 1080 at scale 2 is 960 x 540 points, leaving 540 - 25 - 76 - 24 = 415 for the height.
    QTest::newRow("1920 x 1080 at scale 2, 25-point panel")
        << QRectF(0, 0, 960, 540) << QSizeF(660, 540 - 25 - 76 - 24);
    QTest::newRow("narrower than the card") << QRectF(100, 0, 640, 900) << QSizeF(640 - 2 * 24, 520);
    // An exact fit keeps the full 520.
    QTest::newRow("just the card's height") << QRectF(0, 0, 1440, 25 + 76 + 520 + 24) << QSizeF(660, 520);
}

void TestNotchGeometry::historySize()
{
    QFETCH(QRectF, frame);
    QFETCH(QSizeF, size);
    FakeScreenInfo info;
    // The second argument 25 is the panel height, so the visible top is 25 points lower than the
    // frame's.
    info.screenList = {FakeScreenInfo::screen(frame, 25)};
    info.mainIndex = 0;
    QCOMPARE(C::historySize(info, QSizeF(660, 520)), size);
    // Placed there, it lies inside the visible frame.
    const QRectF placed(C::historyOrigin(info, size), size);
    QVERIFY(info.screenList.first().visibleFrame.contains(placed));
}

void TestNotchGeometry::launcherDrop_data()
{
    QTest::addColumn<QPointF>("proposed");
    QTest::addColumn<QRectF>("visibleFrame");
    QTest::addColumn<QPointF>("origin");

    // The launcher keeps 12 from each edge of the visible frame. Over the panel it moves to 25 +
    // 12 = 37, and off the bottom to 900 - 68 - 12 = 820.
    const QRectF vf(0, 25, 1440, 875);
    QTest::newRow("inside stays") << QPointF(300, 400) << vf << QPointF(300, 400);
    QTest::newRow("off the left") << QPointF(-100, 400) << vf << QPointF(12, 400);
    QTest::newRow("off the right") << QPointF(1400, 400) << vf << QPointF(1440 - 318 - 12, 400);
    QTest::newRow("over the top panel") << QPointF(300, 0) << vf << QPointF(300, 37);
    QTest::newRow("off the bottom") << QPointF(300, 890) << vf << QPointF(300, 900 - 68 - 12);
    // Too small: the right and top bounds win.
    QTest::newRow("frame too small") << QPointF(50, 50) << QRectF(0, 0, 300, 80) << QPointF(300 - 318 - 12, 12);
}

void TestNotchGeometry::launcherDrop()
{
    QFETCH(QPointF, proposed);
    QFETCH(QRectF, visibleFrame);
    QFETCH(QPointF, origin);
    QCOMPARE(C::launcherDropOrigin(proposed, QSizeF(318, 68), visibleFrame), origin);
}

// A panel never shown has no screen. Otherwise it belongs to the screen it overlaps most, and to
// none when it overlaps nothing.
void TestNotchGeometry::panelScreen_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("screen");
    QTest::newRow("never shown") << QRectF(1830, 100, 500, 212) << false << -1;
    QTest::newRow("on the right") << QRectF(1830, 100, 500, 212) << true << 1;
    // 1300 to 1500 covers 140 of the left screen and 60 of the right, so the result is 0. The next
    // row, 1400 to 1600, covers 40 against 160, so it is 1.
    QTest::newRow("mostly left") << QRectF(1300, 300, 200, 100) << true << 0;
    QTest::newRow("mostly right") << QRectF(1400, 300, 200, 100) << true << 1;
    QTest::newRow("off every screen") << QRectF(5000, 0, 200, 100) << true << -1;
}

void TestNotchGeometry::panelScreen()
{
    QFETCH(QRectF, frame);
    QFETCH(bool, shown);
    QFETCH(int, screen);
    // The pointer is left at the origin. These rows expect the result to follow the frame and the
    // shown flag.
    QCOMPARE(G::panelScreen(twoScreens(QPointF()), frame, shown), screen);
}

QTEST_MAIN(TestNotchGeometry)
#include "tst_notchgeometry.moc"
