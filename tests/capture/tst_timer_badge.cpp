// The countdown badge: its panel, its place and its look.

#include "canvas/OverlayPanel.h"
#include "overlays/TimerCountdownOverlayController.h"
#include "overlays/TimerCountdownView.h"
#include "support/FakeScreenInfo.h"

#include <QTest>
#include <QtMath>
#include <QWidget>

#include <cmath>

// Qt Test runs each private slot as one test function, and it feeds placement with the rows that
// placement_data adds, pairing the two by the "_data" suffix.
class TimerBadgeTest : public QObject
{
    Q_OBJECT

private slots:
    void panelRecipe();
    void placement_data();
    void placement();
    void updatesNeitherShowNorMove();
    void look();
};

// A controller built with a count of 5 already owns a configured panel whose content is its own
// view. The panel stays hidden until show() is called.
void TimerBadgeTest::panelRecipe()
{
    FakeScreenInfo screens;
    TimerCountdownOverlayController badge(5, &screens);
    // The one overlay panel recipe, at the floating level, never key.
    OverlayPanel *panel = badge.panel();
    QCOMPARE(panel->windowTitle(), QStringLiteral("Velmorax Timer"));
    QCOMPARE(panel->level(), OverlayPanel::floatingLevel);
    QVERIFY(!panel->canBecomeKey());
    QVERIFY(!panel->bypassesWindowManager());
    QCOMPARE(panel->content(), static_cast<QWidget *>(badge.view()));
    // The frame is 156 square. The placement rows subtract 78, which is half of that, so that the
    // badge's centre lands on the screen's centre.
    QCOMPARE(panel->frame().size(), QSizeF(156, 156));
    const Qt::WindowFlags flags = panel->windowFlags();
    QCOMPARE(panel->windowType(), Qt::Tool);
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!panel->isVisible());
    QCOMPARE(badge.count(), 5);
}

void TimerBadgeTest::placement_data()
{
    QTest::addColumn<int>("screenCount");
    QTest::addColumn<int>("mainIndex");
    QTest::addColumn<QPoint>("topLeft");
    // Screen 0: 1280 × 800 with a 24-high panel on top; screen 1: 1920 × 1080 at x 1280.
    QTest::newRow("main screen") << 2 << 0 << QPoint(640 - 78, 24 + 388 - 78);
    // Screen 1 starts at x 1280, so its centre is (2240, 540) and the top-left is (2162, 462).
    QTest::newRow("other main screen") << 2 << 1 << QPoint(1280 + 960 - 78, 540 - 78);
    // A mainIndex of -1 falls back to the first listed screen, so this row expects the same point
    // as the "main screen" row.
    QTest::newRow("no main: first screen") << 2 << -1 << QPoint(640 - 78, 24 + 388 - 78);
    // With no screens the badge is centred on the origin, which leaves a top-left of (-78, -78).
    QTest::newRow("no screen") << 0 << -1 << QPoint(-78, -78);
}

void TimerBadgeTest::placement()
{
    QFETCH(int, screenCount);
    QFETCH(int, mainIndex);
    QFETCH(QPoint, topLeft);
    FakeScreenInfo screens;
    if (screenCount > 0) {
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 24),
                              FakeScreenInfo::screen(QRectF(1280, 0, 1920, 1080), 0, 0, "HDMI-2")};
    }
    screens.mainIndex = mainIndex;
    // The pointer sits on screen 1 (x 1500 lies within 1280..3200), yet the rows with main screen
    // 0 still expect screen 0. Placement therefore follows the main screen and not the pointer.
    screens.pointerLocation = QPointF(1500, 500); // plays no part
    TimerCountdownOverlayController badge(3, &screens);
    badge.show();
    QVERIFY(badge.panel()->isVisible());
    QCOMPARE(badge.panel()->frame().topLeft(), QPointF(topLeft));
    badge.close();
    QVERIFY(!badge.panel()->isVisible());
    // Closed, not gone: it can be shown again.
    badge.show();
    QVERIFY(badge.panel()->isVisible());
}

// update() changes only the count. It doesn't show a hidden panel, and it doesn't move a panel
// that is already shown.
void TimerBadgeTest::updatesNeitherShowNorMove()
{
    FakeScreenInfo screens;
    screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800))};
    TimerCountdownOverlayController badge(10, &screens);
    badge.update(9);
    QVERIFY(!badge.panel()->isVisible());
    QCOMPARE(badge.count(), 9);
    badge.show();
    const QPointF at = badge.panel()->frame().topLeft();
    badge.update(8);
    QCOMPARE(badge.panel()->frame().topLeft(), at);
    QCOMPARE(badge.count(), 8);
    // The change animates over 0.18 s and then rests.
    QVERIFY(badge.view()->transitionProgress() < 1);
    // QTRY_COMPARE keeps the event loop running and polls until the progress is exactly 1.0, so
    // the test fails if the animation never finishes.
    QTRY_COMPARE(badge.view()->transitionProgress(), 1.0);
}

void TimerBadgeTest::look()
{
    // The view is rendered on its own, without a panel, into a transparent image the same size as
    // the panel frame.
    TimerCountdownView view(3);
    QImage image(156, 156, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    // Corners stay clear; the disc is dark; the number is white.
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(image.pixel(154, 2)), 0);
    // (78, 20) lies 58 px above the centre (78, 78), which puts it inside the disc near its edge.
    const QColor rim = image.pixelColor(78, 20);
    QVERIFY2(rim.alpha() > 150 && rim.lightness() < 90, qPrintable(rim.name(QColor::HexArgb)));
    // This counts near-white pixels in the central 76 × 76 square (40..115), where the digit is
    // drawn; more than 300 of them must be found.
    int whitePixels = 0;
    for (int y = 40; y < 116; ++y)
        for (int x = 40; x < 116; ++x)
            whitePixels += image.pixelColor(x, y).lightness() > 230 ? 1 : 0;
    QVERIFY2(whitePixels > 300, qPrintable(QString::number(whitePixels)));
    // Just outside the disc's lower half its shadows darken all the way
    // round: no square left out of them below the round disc.
    for (int degrees = 10; degrees <= 170; degrees += 10) {
        // Images grow downward in y, so a positive sine puts the point below the centre. At radius
        // 70, 90° gives (78, 148), and 10°..170° sweep the lower half.
        const qreal angle = qDegreesToRadians(qreal(degrees));
        const QPoint point(qRound(78 + 70 * std::cos(angle)), qRound(78 + 70 * std::sin(angle)));
        QVERIFY2(qAlpha(image.pixel(point)) > 8, qPrintable(QStringLiteral("no shadow at %1,%2 (%3°)")
                                                                  .arg(point.x())
                                                                  .arg(point.y())
                                                                  .arg(degrees)));
    }
    // Only when the variable names a folder does this save the count-3 badge, plus a count-10
    // badge over a light grey fill, for viewing; nothing checks these files.
    if (!qEnvironmentVariableIsEmpty("VELMORAX_SAVE_LOOKS")) {
        image.save(qEnvironmentVariable("VELMORAX_SAVE_LOOKS") + "/badge-3.png");
        QImage onDesk(156, 156, QImage::Format_ARGB32_Premultiplied);
        onDesk.fill(QColor(200, 205, 215));
        TimerCountdownView ten(10);
        ten.render(&onDesk);
        onDesk.save(qEnvironmentVariable("VELMORAX_SAVE_LOOKS") + "/badge-10-on-light.png");
    }
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TimerBadgeTest)
#include "tst_timer_badge.moc"
