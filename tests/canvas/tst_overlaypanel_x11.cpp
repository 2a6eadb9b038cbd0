// The floating panel recipe on a real X server, bare or under a window
// manager: window type, states and desktop as the window manager keeps them
// after mapping, override-redirect only for notch panels, the keyboard focus
// left with another program by a non-key panel and taken by a key panel, the
// stacking order of levels, and the input shape.
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>
#include <QProcess>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using Recipe = OverlayPanel::Recipe;

namespace {

QString xprop(WId window, const QString &property)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), {"-id", QString::number(window), property});
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The states a panel carries once mapped. A window manager keeps only the
// states it supports: openbox has no sticky state and shows the window on
// every desktop for _NET_WM_DESKTOP alone.
QStringList expectedStates(X11Desktop &x, bool managed)
{
    QStringList states = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    if (!managed || x.windowManager().isEmpty() || x.windowManagerSupports("_NET_WM_STATE_STICKY"))
        states.append("_NET_WM_STATE_STICKY");
    return states;
}

QList<QRect> inputShape(X11Desktop &x, WId window)
{
    xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
        x.connection(), xcb_shape_get_rectangles(x.connection(), xcb_window_t(window), XCB_SHAPE_SK_INPUT),
        nullptr);
    QList<QRect> rects;
    if (reply) {
        const xcb_rectangle_t *data = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            rects.append(QRect(data[i].x, data[i].y, data[i].width, data[i].height));
    }
    std::free(reply);
    return rects;
}

} // namespace

class TestOverlayPanelX11 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void typeAndStatesSurviveMapping_data();
    void typeAndStatesSurviveMapping();
    void nonKeyPanelLeavesTheFocusWithAnotherProgram();
    void keyPanelTakesTheFocus();
    void levelsStackOnTheServer();
    void inputShapeReachesTheServer();
};

void TestOverlayPanelX11::init()
{
    VELMORAX_REQUIRE_X11();
}

void TestOverlayPanelX11::typeAndStatesSurviveMapping_data()
{
    QTest::addColumn<bool>("canBecomeKey");
    QTest::addColumn<bool>("bypass");
    QTest::addColumn<bool>("overrideRedirect");
    QTest::newRow("notch panel") << false << true << true;
    QTest::newRow("classic panel") << false << false << false;
    QTest::newRow("key panel") << true << true << false;
}

void TestOverlayPanelX11::typeAndStatesSurviveMapping()
{
    QFETCH(bool, canBecomeKey);
    QFETCH(bool, bypass);
    QFETCH(bool, overrideRedirect);

    LevelRegistry levels;
    OverlayPanel panel(Recipe{"Velmorax Quick Capture", 25, canBecomeKey, bypass, QSize(218, 38)}, &levels);
    panel.setFrame(QRectF(531, 0, 218, 38));
    panel.orderFrontRegardless();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    X11Desktop x;
    const xcb_window_t id = xcb_window_t(panel.winId());
    const QStringList states = expectedStates(x, !overrideRedirect);
    const auto hasStates = [&] {
        const QStringList now = x.atoms(id, "_NET_WM_STATE");
        return std::all_of(states.begin(), states.end(), [&](const QString &s) { return now.contains(s); });
    };
    // Shown, hidden and shown again: the states and the desktop (every one)
    // are set before each mapping, and a window manager keeps them.
    for (int round = 0; round < 2; ++round) {
        const QString type = xprop(panel.winId(), "_NET_WM_WINDOW_TYPE");
        QVERIFY2(type.contains("_NET_WM_WINDOW_TYPE_UTILITY"), qPrintable(type));
        QTRY_VERIFY2(hasStates(), qPrintable(x.atoms(id, "_NET_WM_STATE").join(", ")));
        QTRY_COMPARE(x.cardinal(id, "_NET_WM_DESKTOP"), std::optional<quint32>(0xFFFFFFFF));
        QVERIFY(xprop(panel.winId(), "_NET_WM_NAME").endsWith(QLatin1String("= \"Velmorax Quick Capture\"")));
        panel.orderOut();
        QCoreApplication::processEvents();
        panel.orderFrontRegardless();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
    QCOMPARE(x.overrideRedirect(panel.winId()), overrideRedirect);
    QCOMPARE(panel.frame(), QRectF(531, 0, 218, 38));
}

void TestOverlayPanelX11::nonKeyPanelLeavesTheFocusWithAnotherProgram()
{
    X11Desktop other;
    const xcb_window_t front = other.focusOwnWindow();
    QVERIFY(front != XCB_NONE);
    LevelRegistry levels;
    OverlayPanel notch(Recipe{"Velmorax Quick Capture Shelf", 25, false, true, QSize(500, 212)}, &levels);
    OverlayPanel classic(Recipe{"Velmorax Quick Capture", 3, false, false, QSize(356, 189)}, &levels);
    notch.orderFrontRegardless();
    classic.orderFrontRegardless();
    notch.makeKey(); // refused: these panels never take keys
    QVERIFY(QTest::qWaitForWindowExposed(&notch));
    QVERIFY(QTest::qWaitForWindowExposed(&classic));
    QTest::qWait(200);
    QCOMPARE(other.focus(), front);
    QVERIFY(!notch.isActiveWindow());
    QVERIFY(!classic.isActiveWindow());
}

void TestOverlayPanelX11::keyPanelTakesTheFocus()
{
    X11Desktop other;
    const xcb_window_t front = other.focusOwnWindow();
    QVERIFY(front != XCB_NONE);
    LevelRegistry levels;
    OverlayPanel history(Recipe{"Velmorax Capture History", 3, true, false, QSize(660, 520)}, &levels);
    auto *search = new QLineEdit;
    history.setContent(search);
    search->setFocus();
    history.orderFrontRegardless();
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    history.makeKey();
    QVERIFY(QTest::qWaitForWindowActive(&history));
    QTRY_COMPARE(other.focus(), xcb_window_t(history.winId()));
    // Typed keys reach the panel's field, not the program that was in front.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"type", "cap"}), 0);
    QTRY_COMPARE(search->text(), QStringLiteral("cap"));
}

void TestOverlayPanelX11::levelsStackOnTheServer()
{
    LevelRegistry levels;
    auto make = [&](int level) {
        return std::make_unique<OverlayPanel>(Recipe{"Velmorax Quick Capture", level, false, level >= 25,
                                                     QSize(80, 80)},
                                              &levels);
    };
    auto notch = make(25);
    auto low = make(3);
    auto high = make(4);
    notch->orderFrontRegardless();
    high->orderFrontRegardless();
    low->orderFrontRegardless();
    for (auto *p : {notch.get(), low.get(), high.get()})
        QVERIFY(QTest::qWaitForWindowExposed(p));
    X11Desktop x;
    // Our panels from bottom to top, each through its frame when a window
    // manager put it in one.
    auto order = [&] {
        QList<WId> ours;
        for (xcb_window_t w : x.stacking()) {
            for (auto *p : {notch.get(), low.get(), high.get()}) {
                if (x.topLevelOf(xcb_window_t(p->winId())) == w)
                    ours.append(p->winId());
            }
        }
        return ours;
    };
    QTRY_COMPARE(order(), (QList<WId>{low->winId(), high->winId(), notch->winId()}));
    // A level change restacks, and the raises leave at once: awaited without
    // running the event loop, as a program that goes idle after the change
    // would not send what Qt merely queued until some X event woke it.
    // (Under a window manager a managed panel cannot rise above an
    // override-redirect one; the notch panels, the only ones placed that way,
    // have the highest levels anyway.)
    auto settled = [&](const QList<WId> &expected) {
        X11Desktop::until([&] { return order() == expected; });
        return order();
    };
    high->setLevel(2);
    const QList<WId> relevelled = {high->winId(), low->winId(), notch->winId()};
    QCOMPARE(settled(relevelled), relevelled);
    notch->setLevel(1);
    if (x.windowManager().isEmpty()) {
        const QList<WId> lowered = {notch->winId(), high->winId(), low->winId()};
        QCOMPARE(settled(lowered), lowered);
    }
}

void TestOverlayPanelX11::inputShapeReachesTheServer()
{
    LevelRegistry levels;
    OverlayPanel panel(Recipe{"Velmorax Quick Capture Shelf", 25, false, true, QSize(500, 212)}, &levels);
    QPainterPath body;
    body.addRect(50, 0, 400, 212);
    panel.setInputShape(body);
    panel.orderFrontRegardless();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    X11Desktop x;
    QRegion region;
    for (const QRect &r : inputShape(x, panel.winId()))
        region += r;
    QCOMPARE(region.boundingRect(), QRect(50, 0, 400, 212));
    panel.setInputShape(std::nullopt);
    auto whole = [&] {
        QRegion all;
        for (const QRect &r : inputShape(x, panel.winId()))
            all += r;
        return all.boundingRect();
    };
    QTRY_COMPARE(whole(), QRect(0, 0, 500, 212));
}

QTEST_MAIN(TestOverlayPanelX11)
#include "tst_overlaypanel_x11.moc"
