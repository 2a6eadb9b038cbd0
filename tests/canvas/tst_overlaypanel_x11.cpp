// The floating panel recipe on a real X server: window type and states as the
// window manager reads them after mapping, override-redirect only for notch
// panels, the keyboard focus left with another program by a non-key panel
// and taken by a key panel, the stacking order of levels, and the input shape.
#include "support/TestSupport.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>
#include <QProcess>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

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

// A second X client, as another program with the keyboard focus.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    xcb_window_t focusOwnWindow()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        return m_window;
    }

    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t *reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return window;
    }

    bool overrideRedirect(WId window)
    {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, xcb_window_t(window)), nullptr);
        const bool result = reply && reply->override_redirect;
        std::free(reply);
        return result;
    }

    // The root's children from bottom to top.
    QList<xcb_window_t> stacking()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_query_tree_reply_t *reply =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, screen->root), nullptr);
        QList<xcb_window_t> children;
        if (reply) {
            const xcb_window_t *data = xcb_query_tree_children(reply);
            for (int i = 0; i < xcb_query_tree_children_length(reply); ++i)
                children.append(data[i]);
        }
        std::free(reply);
        return children;
    }

    QList<QRect> inputShape(WId window)
    {
        xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
            m_connection, xcb_shape_get_rectangles(m_connection, xcb_window_t(window), XCB_SHAPE_SK_INPUT),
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

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
};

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
    // Shown, hidden and shown again: the states are set before each mapping.
    for (int round = 0; round < 2; ++round) {
        const QString type = xprop(panel.winId(), "_NET_WM_WINDOW_TYPE");
        QVERIFY2(type.contains("_NET_WM_WINDOW_TYPE_UTILITY"), qPrintable(type));
        const QString states = xprop(panel.winId(), "_NET_WM_STATE");
        for (const char *state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_SKIP_PAGER"})
            QVERIFY2(states.contains(QLatin1String(state)), qPrintable(states));
        QVERIFY(xprop(panel.winId(), "_NET_WM_NAME").endsWith(QLatin1String("= \"Velmorax Quick Capture\"")));
        panel.orderOut();
        QCoreApplication::processEvents();
        panel.orderFrontRegardless();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
    OtherClient x;
    QCOMPARE(x.overrideRedirect(panel.winId()), overrideRedirect);
    QCOMPARE(panel.frame(), QRectF(531, 0, 218, 38));
}

void TestOverlayPanelX11::nonKeyPanelLeavesTheFocusWithAnotherProgram()
{
    OtherClient other;
    const xcb_window_t front = other.focusOwnWindow();
    QTRY_COMPARE(other.focus(), front);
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
    OtherClient other;
    const xcb_window_t front = other.focusOwnWindow();
    QTRY_COMPARE(other.focus(), front);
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
    OtherClient x;
    auto order = [&] {
        QList<WId> ours;
        for (xcb_window_t w : x.stacking()) {
            for (auto *p : {notch.get(), low.get(), high.get()}) {
                if (p->winId() == w)
                    ours.append(w);
            }
        }
        return ours;
    };
    QTRY_COMPARE(order(), (QList<WId>{low->winId(), high->winId(), notch->winId()}));
    high->setLevel(30);
    QTRY_COMPARE(order(), (QList<WId>{low->winId(), notch->winId(), high->winId()}));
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
    OtherClient x;
    QRegion region;
    for (const QRect &r : x.inputShape(panel.winId()))
        region += r;
    QCOMPARE(region.boundingRect(), QRect(50, 0, 400, 212));
    panel.setInputShape(std::nullopt);
    auto whole = [&] {
        QRegion all;
        for (const QRect &r : x.inputShape(panel.winId()))
            all += r;
        return all.boundingRect();
    };
    QTRY_COMPARE(whole(), QRect(0, 0, 500, 212));
}

QTEST_MAIN(TestOverlayPanelX11)
#include "tst_overlaypanel_x11.moc"
