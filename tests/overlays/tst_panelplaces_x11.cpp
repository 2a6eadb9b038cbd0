// Every floating panel on a real X server under the window manager
// (scripts/test runs openbox), without a compositing manager (the window is
// cut to its outline, no shadows) and with xcompmgr (translucent, with its
// shadows): what the screen shows of the panel stands where the panel is
// placed. The history card's top 76 below the top of the visible frame, the
// launcher's pill 34 above its bottom, the quick preview's picture 18 in
// from its bottom-left corner, the badge's disc in its middle, the notch
// shells hanging from the screen's top edge; a window that leaves room
// around its panel (for a clear margin or shadows) does not move the panel
// by that room.
#include "DrawnPanel.h"
#include "PanelKinds.h"

#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "canvas/OverlayPanel.h"
#include "canvas/PanelCutout.h"
#include "platform/X11CompositorWatch.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace panelkinds;

namespace {

// Whether the test display is without a compositing manager: one a test
// before stopped may still be leaving it (a busy X server sees its
// selection go a while later).
bool noCompositor()
{
    return QTest::qWaitFor([] { return !X11CompositorWatch().isActive(); }, VELMORAX_TEST_WAIT_MS);
}

bool pointAt(QPoint global)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                          QString::number(global.y())})
        == 0;
}

// A plain white window under the panels, where the fixture's screen is.
QWidget *whiteBackdrop()
{
    auto *backdrop = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    backdrop->setGeometry(0, 0, 1440, 900);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, Qt::white);
    backdrop->setPalette(palette);
    backdrop->setAutoFillBackground(true);
    return backdrop;
}

} // namespace

class PanelPlacesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { VELMORAX_REQUIRE_X11(); }

    void drawnWhereItIsPlaced_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<bool>("notch");
        QTest::addColumn<bool>("compositing");
        // Where the panel is drawn, as its place says, and which of its
        // edges (and whether its horizontal centre) that place fixes.
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<int>("edges");
        QTest::addColumn<bool>("centred");
        // The fixture's screen: 1440 x 900 with a 24-point bar along its
        // top, so its visible frame is (0, 24, 1440, 876), centred at
        // (720, 462).
        const int all = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
        const int topAndBottom = Qt::TopEdge | Qt::BottomEdge;
        for (const bool compositing : {false, true}) {
            const char *how = compositing ? "xcompmgr" : "no compositor";
            const auto row = [how](const char *panel) -> QTestData & { return QTest::addRow("%s, %s", panel, how); };
            // The 300 x 169 picture 18 from the left and bottom edges.
            row("quick preview") << Maker(quickPreview) << false << compositing << QRect(18, 713, 300, 169) << all
                                 << false;
            // 500 x 212 shells and the 620 x 168 carousel, hanging from
            // the top edge, centred.
            row("quick preview in the notch") << Maker(quickPreview) << true << compositing
                                              << QRect(470, 0, 500, 212) << topAndBottom << true;
            row("shelf") << Maker(shelf) << true << compositing << QRect(470, 0, 500, 212) << topAndBottom << true;
            // The 660 x 520 card, centred, its top 76 below the bar.
            row("history") << Maker(history) << false << compositing << QRect(390, 100, 660, 520) << all << true;
            row("history in the notch") << Maker(history) << true << compositing << QRect(410, 0, 620, 168)
                                        << topAndBottom << true;
            // The pill, centred, its bottom 34 above the screen's bottom.
            row("launcher") << Maker(launcher) << false << compositing << QRect(580, 814, 280, 52)
                            << int(Qt::BottomEdge) << true;
            // The 132-point disc in the middle of the visible frame.
            row("countdown badge") << Maker(badge) << false << compositing << QRect(654, 396, 132, 132) << all
                                   << true;
        }
    }

    void drawnWhereItIsPlaced()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        QFETCH(bool, compositing);
        QFETCH(QRect, placed);
        QFETCH(int, edges);
        QFETCH(bool, centred);
        if (compositing && QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            QSKIP("needs xcompmgr (scripts/install-deps)");
        QVERIFY2(noCompositor(), "a compositing manager already runs on the test display");
        X11CompositorWatch watch;
        QProcess xcompmgr;
        const auto stop = qScopeGuard([&] {
            xcompmgr.terminate();
            xcompmgr.waitForFinished(VELMORAX_TEST_WAIT_MS);
        });
        if (compositing) {
            xcompmgr.start(QStringLiteral("xcompmgr"), {});
            QVERIFY(xcompmgr.waitForStarted());
            QTRY_VERIFY(watch.isActive());
        }
        // The pointer away from every panel: the quick preview's buttons
        // stay hidden.
        QVERIFY(pointAt(QPoint(1800, 1000)));
        std::unique_ptr<QWidget> backdrop(whiteBackdrop());
        backdrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(backdrop.get()));

        Fixture f(&watch, notch);
        const Shown shown = make(f);
        QVERIFY(shown.window);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window));
        backdrop->lower();
        // Opened (a notch panel on the scheduler's turns) and faded in.
        for (int i = 0; i < 10; ++i) {
            f.scheduler.runNextTurn();
            QTest::qWait(50);
        }
        if (auto *panel = qobject_cast<OverlayPanel *>(shown.window))
            QTRY_COMPARE(panel->alpha(), 1.0);
        QCOMPARE(PanelCutout::of(shown.window)->isCut(), !compositing);
        QTest::qWait(300);

        // Measured in the window as the server has it placed.
        X11Desktop x;
        const QRect window = x.rootGeometry(xcb_window_t(shown.window->winId()));
        QVERIFY(window.isValid());
        const QRect drawn = drawnpanel::drawnBox(window);
        QVERIFY2(!drawn.isEmpty(), "nothing of the panel is on the screen");
        const QString off = drawnpanel::offBy(drawn, placed, Qt::Edges(edges), centred);
        if (!off.isEmpty()) {
            const QString folder = qEnvironmentVariable("VELMORAX_SHOTS", QDir::tempPath());
            const QString name = QString::fromLatin1(QTest::currentDataTag())
                                     .replace(QLatin1Char(' '), QLatin1Char('-'))
                                     .remove(QLatin1Char(','));
            drawnpanel::screenPixels(window.adjusted(-20, -20, 20, 20))
                .save(folder + QStringLiteral("/placed-%1.png").arg(name));
        }
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }
};

QTEST_MAIN(PanelPlacesTest)
#include "tst_panelplaces_x11.moc"
