// Our floating windows on a tiling window manager: i3, with its bar along
// the bottom of a 1280 x 800 screen. i3 tiles a normal window, publishes no
// work area (the bar reserves its edge with a strut), and puts a floating
// window where the border and title bar it would draw would put it, even
// when it draws neither. The pin floats and closes from the keyboard; each
// panel's window stands exactly where it asked, and the panel it draws
// stands where it is placed, clear of the bar.
#include "DrawnPanel.h"

#include "support/FakeCaptureHistorySource.h"
#include "support/ManualScheduler.h"
#include "support/OwnDesktop.h"
#include "support/RootPicture.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "canvas/AskedPlacement.h"
#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureHistoryPanel.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/CaptureLauncherPanel.h"
#include "overlays/FloatingPinWindow.h"
#include "overlays/OverlayServices.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "overlays/TimerCountdownOverlayController.h"
#include "platform/KeyMonitor.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"
#include "platform/X11CompositorWatch.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QImage picture()
{
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return image;
}

QJsonObject i3Tree()
{
    return QJsonDocument::fromJson(testsupport::OwnDesktop::current()->i3Message({"-t", "get_tree"})).object();
}

// The i3 container holding `window`, and whether it floats (lies in a
// workspace's floating nodes); empty when i3 holds no such window.
QJsonObject containerOf(const QJsonObject &node, quint32 window, bool inFloating, bool *floats)
{
    if (quint32(node.value("window").toDouble()) == window) {
        *floats = inFloating;
        return node;
    }
    for (const char *list : {"nodes", "floating_nodes"}) {
        const bool floating = inFloating || qstrcmp(list, "floating_nodes") == 0;
        for (const QJsonValue &child : node.value(list).toArray()) {
            const QJsonObject found = containerOf(child.toObject(), window, floating, floats);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

// The rectangle of i3's bar, from its container.
QRect barRect(const QJsonObject &node)
{
    if (node.value("window_properties").toObject().value("class").toString() == QStringLiteral("i3bar")) {
        const QJsonObject r = node.value("rect").toObject();
        return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(), r.value("height").toInt());
    }
    for (const QJsonValue &child : node.value("nodes").toArray()) {
        const QRect found = barRect(child.toObject());
        if (!found.isEmpty())
            return found;
    }
    return {};
}

struct Shown
{
    QWidget *window = nullptr;
    // Where the panel is drawn, as its place says, and which of its edges
    // (and whether its horizontal centre) that place fixes.
    QRect placed;
    Qt::Edges edges;
    bool centred = false;
};

constexpr Qt::Edges allEdges = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;

} // namespace

class FloatingWindowsI3Test;
using Maker = std::function<Shown(FloatingWindowsI3Test &)>;
Q_DECLARE_METATYPE(Maker)

class FloatingWindowsI3Test : public QObject
{
    Q_OBJECT

    QtScreenInfo screens;
    ManualScheduler scheduler;
    NotificationHub hub;
    // No compositing manager runs: the panels are cut to their outlines.
    X11CompositorWatch compositor;
    LevelRegistry levels{&compositor};
    std::unique_ptr<KeyMonitor> keys;
    OverlayServices services;
    X11Desktop desktop;
    QRect bar;

private slots:
    void initTestCase()
    {
        if (!testsupport::OwnDesktop::current())
            QSKIP("no desktop of its own (i3 and Xvfb are needed)");
        keys = std::make_unique<KeyMonitor>(qApp);
        services = {&screens, &scheduler, keys.get(), &hub, &levels, nullptr, nullptr};
        QVERIFY(X11Desktop::until([&] { return !(bar = barRect(i3Tree())).isEmpty(); }));
        QCOMPARE(bar.bottom(), 799);
        // A white desktop, on which the panels' dark material shows.
        QImage white(1280, 800, QImage::Format_RGB32);
        white.fill(Qt::white);
        QString error;
        QVERIFY2(testsupport::showOnRootWindow(white, &error), qPrintable(error));
    }

    // i3 publishes no work area: the visible frame is the screen less the
    // edge the bar reserves.
    void visibleFrameLeavesTheBarOut()
    {
        const QList<ScreenDescription> all = screens.screens();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().visibleFrame, QRectF(0, 0, 1280, bar.top()));
    }

    void pinFloatsWhereItOpens()
    {
        FloatingPinWindow pin(Picture(picture()), screens);
        const QRect asked = pin.geometry();
        pin.present();
        bool floats = false;
        QVERIFY(
            X11Desktop::until([&] { return !containerOf(i3Tree(), quint32(pin.winId()), false, &floats).isEmpty(); }));
        QVERIFY(floats);
        // Its own place, though i3 decorates floating windows: no offset.
        QTRY_COMPARE(desktop.rootGeometry(xcb_window_t(pin.winId())), asked);
        QTest::qWait(300);
        QCOMPARE(desktop.rootGeometry(xcb_window_t(pin.winId())), asked);
    }

    void pinClosesFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Ctrl+W") << "ctrl+w";
    }
    void pinClosesFromTheKeyboard()
    {
        QFETCH(QString, keys);
        FloatingPinWindow pin(Picture(picture()), screens);
        pin.present();
        QVERIFY(QTest::qWaitForWindowActive(&pin));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", keys}), 0);
        QTRY_VERIFY(!pin.isVisible());
    }

    void panelStandsWhereItAsked_data()
    {
        QTest::addColumn<Maker>("make");
        // A manager that gets to the window only after the time the panel
        // holds its place for once it is mapped, as on a busy machine.
        QTest::addColumn<bool>("slowManager");
        // The visible frame is (0, 0, 1280, bar top).
        QList<std::pair<const char *, Maker>> panels;
        panels.append({"quick preview", Maker([](FloatingWindowsI3Test &t) {
            auto *preview = new QuickCaptureOverlayController(picture(), QUrl::fromLocalFile("/tmp/x.png"), {},
                                                              t.screens, t.scheduler, &t.levels, nullptr, &t.owner);
            preview->show(0);
            // The 300 x 169 picture 18 from the left and bottom edges.
            return Shown{preview->panel(), QRect(18, t.bar.top() - 18 - 169, 300, 169), allEdges};
        })});
        panels.append({"launcher", Maker([](FloatingWindowsI3Test &t) {
            auto *launcher = new CaptureLauncherOverlayController(t.services, [](CaptureMode) {}, [] {}, &t.owner);
            launcher->show();
            // The pill, centred, its bottom 34 above the bar.
            return Shown{launcher->panel(), QRect(500, t.bar.top() - 34 - 52, 280, 52), Qt::BottomEdge, true};
        })});
        panels.append({"countdown badge", Maker([](FloatingWindowsI3Test &t) {
            auto *badge = new TimerCountdownOverlayController(3, &t.screens, &t.levels, &t.owner);
            badge->show();
            // The 132-point disc in the middle of the area the bar leaves.
            return Shown{badge->panel(), QRect(640 - 66, t.bar.top() / 2 - 66, 132, 132), allEdges, true};
        })});
        panels.append({"history", Maker([](FloatingWindowsI3Test &t) {
            auto *history = new CaptureHistoryOverlayController(new FakeCaptureHistorySource, t.services, [] {}, &t.owner);
            history->show();
            // The 660 x 520 card, centred, its top 76 below the screen's top.
            return Shown{history->panel(), QRect(310, 76, 660, 520), allEdges, true};
        })});
        for (const auto &[name, make] : std::as_const(panels)) {
            QTest::addRow("%s", name) << make << false;
            QTest::addRow("%s, slow manager", name) << make << true;
        }
    }
    void panelStandsWhereItAsked()
    {
        QFETCH(Maker, make);
        QFETCH(bool, slowManager);
        testsupport::OwnDesktop *own = testsupport::OwnDesktop::current();
        if (slowManager)
            QVERIFY(own->pauseManager());
        auto resume = qScopeGuard([&] {
            if (slowManager)
                own->resumeManager();
        });
        const Shown shown = make(*this);
        QVERIFY(shown.window);
        const QRect asked = shown.window->geometry();
        QVERIFY(!asked.intersects(bar));
        QVERIFY(QRect(0, 0, 1280, 800).contains(asked));
        const xcb_window_t id = xcb_window_t(shown.window->winId());
        if (slowManager) {
            // Longer than the panel holds its place after a mapping; the
            // manager has not mapped it meanwhile.
            QTest::qWait(AskedPlacement::holdMs + 500);
            QVERIFY(!desktop.isViewable(id));
            QVERIFY(own->resumeManager());
            resume.dismiss();
        }
        QVERIFY(X11Desktop::until([&] { return desktop.isViewable(id); }));
        QTRY_COMPARE(desktop.rootGeometry(id), asked);
        // And stays there once the window manager is done with it.
        QTest::qWait(300);
        QCOMPARE(desktop.rootGeometry(id), asked);
        QCOMPARE(shown.window->geometry(), asked);
        // Faded in, what it draws stands where it is placed.
        if (auto *panel = qobject_cast<OverlayPanel *>(shown.window))
            QTRY_COMPARE(panel->alpha(), 1.0);
        QTest::qWait(100);
        const QRect drawn = drawnpanel::drawnBox(asked);
        QVERIFY2(!drawn.isEmpty(), "nothing of the panel is on the screen");
        const QString off = drawnpanel::offBy(drawn, shown.placed, shown.edges, shown.centred);
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    void cleanup() { qDeleteAll(owner.children()); }

public:
    QObject owner;
};

VELMORAX_OWN_DESKTOP_MAIN(FloatingWindowsI3Test, {testsupport::OwnDesktop::Manager::i3, QSize(1280, 800), true, false})
#include "tst_floatingwindows_i3.moc"
