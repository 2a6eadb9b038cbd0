/*
 * Unit tests for the window presenter and the placement helpers. The geometry functions
 * (keepWindowVisible, openingFrame, clearOfBorders) are pure: data tables of rectangles go in and
 * each expected rectangle is compared exactly. The presenter tests build real widgets with a
 * QtAppActivation and a NotificationHub of their own, so every posted list starts empty. They then
 * check which windows are hidden or shown, which activation policy results, and the order of the
 * notification names posted.
 */
#include "app/WindowPlacement.h"
#include "app/WindowPresenter.h"

#include "platform/AppActivation.h"
#include "platform/NotificationHub.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

class WindowPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    void keepWindowVisible_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<QRectF>("expected");
        // Top-left coordinates; a visible area 1440 × 875 below a 25-point panel.
        const QRectF area(0, 25, 1440, 875);
        // The frame grows to the 920 × 620 minimum and keeps its bottom edge: 400 + 400 = 800, so
        // the new top is 800 − 620 = 180.
        QTest::newRow("small window grows, keeping its bottom-left corner")
            << QRectF(100, 400, 600, 400) << area << QRectF(100, 180, 920, 620);
        // At x 1000 the grown width would end at 1920, past 1440, so the frame slides left to 1440
        // − 920 = 520.
        QTest::newRow("grown past the right edge moves left")
            << QRectF(1000, 400, 600, 400) << area << QRectF(520, 180, 920, 620);
        QTest::newRow("larger than the area is shrunk to it")
            << QRectF(-50, 0, 3000, 2000) << area << area;
        QTest::newRow("above the top moves down")
            << QRectF(100, 0, 1000, 700) << area << QRectF(100, 25, 1000, 700);
        // The bottom 500 + 700 = 1200 passes the area's bottom 25 + 875 = 900, so the top becomes
        // 900 − 700 = 200.
        QTest::newRow("below the bottom moves up")
            << QRectF(100, 500, 1000, 700) << area << QRectF(100, 200, 1000, 700);
        QTest::newRow("left of the area moves right")
            << QRectF(-300, 100, 1000, 700) << area << QRectF(0, 100, 1000, 700);
        // An 800 × 500 area is smaller than the minimum, so the frame takes the whole area rather
        // than the minimum size.
        QTest::newRow("narrow area wins over the minimum")
            << QRectF(0, 0, 600, 400) << QRectF(0, 0, 800, 500) << QRectF(0, 0, 800, 500);
        // The area starts at x 1440, not at 0; a frame already inside that second screen is left
        // unchanged.
        QTest::newRow("on a second screen") << QRectF(1500, 300, 920, 620) << QRectF(1440, 0, 1920, 1080)
                                            << QRectF(1500, 300, 920, 620);
    }

    void keepWindowVisible()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRectF, visible);
        QFETCH(QRectF, expected);
        QCOMPARE(WindowPresenter::keepWindowVisible(frame, visible), expected);
    }

    void withoutAScreenTheFrameStays()
    {
        const QRectF frame(5, 6, 7, 8);
        // With no visible area at all there is nothing to clamp against, so the frame is returned
        // as given.
        QCOMPARE(WindowPresenter::keepWindowVisible(frame, std::nullopt), frame);
    }

    void hidingSparesOnlyTheQuickPreviews()
    {
        QtAppActivation activation;
        NotificationHub hub;
        QStringList posted;
        connect(&hub, &NotificationHub::posted, this, [&](const QString &name) { posted << name; });
        WindowPresenter presenter(&activation, &hub);

        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        QWidget preview;
        preview.setWindowTitle(QStringLiteral("Velmorax Quick Capture"));
        QWidget shelf;
        // This title only begins with the preview's title, yet the shelf must still be hidden.
        shelf.setWindowTitle(QStringLiteral("Velmorax Quick Capture Shelf"));
        QWidget pin;
        pin.setWindowTitle(QStringLiteral("Pinned Velmorax"));
        for (QWidget *w : {&editor, &preview, &shelf, &pin})
            w->show();
        presenter.hideEditorToMenuBar();
        QVERIFY(!editor.isVisible());
        QVERIFY(preview.isVisible());
        QVERIFY(!shelf.isVisible());
        QVERIFY(!pin.isVisible());
        // Hiding the editor switches the application to the accessory policy.
        QCOMPARE(activation.policy(), AppActivation::Policy::accessory);
        // The second hide posts the notification again rather than being skipped.
        presenter.hideEditorToMenuBar(); // announced again while already hidden
        QCOMPARE(posted, (QStringList{"VelmoraxDidEnterMenuBarMode", "VelmoraxDidEnterMenuBarMode"}));
    }

    void showEditorBringsBackTheSameWindowAtLeastMinimumSize()
    {
        QtAppActivation activation;
        NotificationHub hub;
        QStringList posted;
        connect(&hub, &NotificationHub::posted, this, [&](const QString &name) { posted << name; });
        WindowPresenter presenter(&activation, &hub);

        QWidget preview; // made first, but never chosen
        preview.setWindowTitle(QStringLiteral("Velmorax Quick Capture"));
        // A window that refuses keyboard focus is not chosen as the editor, even though it is
        // added before it.
        QWidget panel; // cannot take the keyboard
        panel.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        QWidget editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        // 600 × 400 is below the minimum, so showing the editor must enlarge it.
        editor.resize(600, 400);
        presenter.addWindow(&preview);
        presenter.addWindow(&panel);
        presenter.addWindow(&editor);
        // The editor is added twice; the duplicate must not change which window is shown.
        presenter.addWindow(&editor);

        presenter.showEditor();
        QVERIFY(editor.isVisible());
        QVERIFY(!panel.isVisible());
        QVERIFY(!preview.isVisible());
        // At least 920 wide, unless the screen is narrower: then the frame,
        // borders included, takes its width.
        const QRect frame = editor.windowHandle()->frameGeometry();
        // The frame is read from the window handle, so the window manager's borders are counted in
        // the width.
        QVERIFY(frame.width() >= 920 || frame.width() == editor.screen()->availableGeometry().width());
        QCOMPARE(activation.policy(), AppActivation::Policy::regular);
        presenter.hideEditorToMenuBar();
        QVERIFY(!editor.isVisible());
        presenter.showEditor();
        QVERIFY(editor.isVisible());
        // Every show and every hide posts, in call order: leave, enter, leave.
        QCOMPARE(posted, (QStringList{"VelmoraxDidLeaveMenuBarMode", "VelmoraxDidEnterMenuBarMode",
                                      "VelmoraxDidLeaveMenuBarMode"}));
    }

    void openingFrame_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 0, 1920, 1050); // a 30-pixel panel at the bottom
        QTest::newRow("inside stays") << QRect(100, 100, 680, 692) << area << QRect(100, 100, 680, 692);
        // The bottom 439 + 692 = 1131 passes 1050, so the frame is centred: x (1920 − 680) / 2 =
        // 620, y (1050 − 692) / 2 = 179.
        QTest::newRow("reaching below the bottom is centred")
            << QRect(0, 439, 680, 692) << area << QRect(620, 179, 680, 692);
        // The bottom 400 + 692 = 1092 reaches into the 30-pixel panel, so this frame is centred as
        // well.
        QTest::newRow("over the panel is centred")
            << QRect(600, 400, 680, 692) << area << QRect(620, 179, 680, 692);
        QTest::newRow("larger than the area takes the area")
            << QRect(0, 0, 2400, 1400) << area << area;
        // A frame lying wholly on another screen is centred on this area, with its size unchanged.
        QTest::newRow("on another screen comes to this one")
            << QRect(-1500, 100, 680, 692) << area << QRect(620, 179, 680, 692);
        // An empty area gives no target, so the frame is returned unchanged.
        QTest::newRow("no area leaves the frame") << QRect(-5, -5, 10, 10) << QRect() << QRect(-5, -5, 10, 10);
    }

    void openingFrame()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::openingFrame(frame, area), expected);
    }

    // Before the first mapping only the title bar is allowed for in the
    // frame; a frame against a side or the bottom keeps room for the borders
    // the window manager adds, or it would be moved again once mapped.
    void clearOfBorders_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        const int b = WindowPlacement::borderGuess;
        QTest::newRow("inside stays") << QRect(100, 100, 680, 692) << QRect(100, 100, 680, 692);
        // Touching the left side moves the frame right by borderGuess; the top stays at 0 because
        // the title bar is already counted.
        QTest::newRow("top-left corner") << QRect(0, 0, 1280, 852) << QRect(b, 0, 1280, 852);
        QTest::newRow("right edge") << QRect(1920 - 680, 100, 680, 692) << QRect(1920 - 680 - b, 100, 680, 692);
        QTest::newRow("bottom edge") << QRect(100, 1050 - 692, 680, 692) << QRect(100, 1050 - 692 - b, 680, 692);
        // A frame as wide as the area has no room on either side, so it is not moved.
        QTest::newRow("as wide as the area stays") << QRect(0, 0, 1920, 852) << QRect(0, 0, 1920, 852);
        // Only the horizontal shift applies, since a full-height frame has no room to move up.
        QTest::newRow("as tall as the area keeps its top") << QRect(0, 0, 680, 1050) << QRect(b, 0, 680, 1050);
        // The rule only adjusts frames inside the area, so one sticking out to the left is
        // returned as given.
        QTest::newRow("outside the area is not for this rule") << QRect(-20, 0, 680, 692) << QRect(-20, 0, 680, 692);
    }

    void clearOfBorders()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        const QRect area(0, 0, 1920, 1050);
        QCOMPARE(WindowPlacement::clearOfBorders(frame, area), expected);
        // Whatever the case, the result either fits the area or is the original frame.
        QVERIFY(area.contains(expected) || expected == frame);
    }

    // A tall window (the settings window's size) placed low opens inside
    // the available area, its title bar included; a window already on
    // screen is left alone.
    void aWindowOpensInsideItsOpeningScreen()
    {
        QScreen *screen = WindowPlacement::openingScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        QWidget window;
        window.resize(680, 660);
        // Placed 100 pixels above the bottom, the 660-pixel-tall window would run well below the
        // area.
        window.move(area.left(), area.bottom() - 100);
        WindowPlacement::openOnOpeningScreen(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Inside, with room above it for the title bar a window manager adds.
        const QRect placed = window.geometry();
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(placed.x())
                                                       .arg(placed.y())
                                                       .arg(placed.width())
                                                       .arg(placed.height())));
        // The window's height plus the guessed title bar must fit, or the window manager would
        // push it down again.
        QVERIFY(placed.height() + WindowPlacement::titleBarGuess <= area.height());
        const QRect shown = window.geometry();
        window.move(area.left() + 5, area.top() + 5);
        const QRect moved = window.geometry();
        WindowPlacement::openOnOpeningScreen(&window);
        QCOMPARE(window.geometry(), moved);
        // This checks that the move really changed the geometry, so the comparison above proves
        // the call left a visible window alone.
        QVERIFY(shown != moved);
    }

    void showEditorWithoutAWindowStillAnnounces()
    {
        QtAppActivation activation;
        NotificationHub hub;
        int left = 0;
        // Observing by name counts posts of this notification only.
        hub.observe(WindowPresenter::didLeaveMenuBarMode, this, [&](const QVariant &) { ++left; });
        WindowPresenter presenter(&activation, &hub);
        presenter.showEditor();
        // With no window registered, showEditor still posts exactly once and sets the regular
        // policy.
        QCOMPARE(left, 1);
        QCOMPARE(activation.policy(), AppActivation::Policy::regular);
    }
};

QTEST_MAIN(WindowPresenterTest)
#include "tst_windowpresenter.moc"
