// Every kind of floating panel on a real X desktop, as a user meets it: the
// tooltip of each of its controls shows after the usual delay with its exact
// text, though most panels never become the active window; and under a
// window manager with several desktops (scripts/test runs openbox) each
// panel stays in sight on every desktop.
#include "PanelKinds.h"

#include "support/FakeCompositorWatch.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "canvas/OverlayPanel.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>

using namespace panelkinds;

namespace {

bool pointAt(QPoint global)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                          QString::number(global.y())})
        == 0;
}

// Runs the opening of a notch panel (its next turn, then 0.36 s).
void letItOpen(Fixture &f)
{
    for (int i = 0; i < 10; ++i) {
        f.scheduler.runNextTurn();
        QTest::qWait(50);
    }
}

// The shown control of `window` whose tooltip is `text`.
QWidget *shownControlWithTip(QWidget *window, const QString &text)
{
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->toolTip() == text && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The tooltip window, when one is shown.
QWidget *tipWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class PanelDesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { VELMORAX_REQUIRE_X11(); }
    void init() { QVERIFY(pointAt(QPoint(1800, 1000))); }

    void tooltipsShow_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<bool>("notch");
        QTest::addColumn<QStringList>("tips");
        const QStringList preview = {"Copy", "Copy and save", "Open in Velmorax", "Delete screenshot"};
        QTest::newRow("quick preview") << Maker(quickPreview) << false << preview;
        QTest::newRow("quick preview in the notch") << Maker(quickPreview) << true << preview;
        QTest::newRow("shelf") << Maker(shelf) << true << preview;
        QTest::newRow("history") << Maker(history) << false << QStringList{"Remove"};
        QTest::newRow("history in the notch") << Maker(history) << true << QStringList{"Open", "Copy", "Remove"};
        QTest::newRow("launcher") << Maker(launcher) << false
                                  << QStringList{"1 Area", "2 App", "3 Window", "4 Full", "5 Timer", "Dismiss"};
    }

    // Without a compositor, where the panels are cut to their outlines.
    void tooltipsShow()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        QFETCH(QStringList, tips);
        FakeCompositorWatch compositor(false);
        Fixture f(&compositor, notch);
        const Shown shown = make(f);
        QVERIFY(shown.window);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window));
        letItOpen(f);
        X11Desktop x;
        for (const QString &tip : std::as_const(tips)) {
            // Controls that show only under the pointer come first.
            if (shown.hoverFirst)
                QVERIFY(pointAt(shown.hoverFirst->mapToGlobal(shown.hoverFirst->rect().center())));
            QWidget *control = nullptr;
            QTRY_VERIFY2((control = shownControlWithTip(shown.window, tip)), qPrintable(tip));
            // A bar that comes with the hover slides in: the pointer goes
            // where the control comes to rest, and follows it while it
            // still moves (on a busy machine the slide may start late).
            QPoint centre;
            do {
                centre = control->mapToGlobal(control->rect().center());
                QTest::qWait(100);
            } while (control->mapToGlobal(control->rect().center()) != centre);
            QVERIFY(pointAt(centre));
            // Shown by Qt, and mapped on the server (once Qt's requests
            // have gone out: the test's waits never block, which is where
            // Qt flushes them).
            const auto shownTip = [&x, &centre, control] {
                const QPoint now = control->mapToGlobal(control->rect().center());
                if (now != centre && pointAt(now))
                    centre = now;
                QApplication::sync();
                QWidget *window = tipWindow();
                // The tip's native window is made anew at times, behind
                // the widget's cached id: asked through its QWindow.
                return window && window->windowHandle()
                        && x.isViewable(xcb_window_t(window->windowHandle()->winId()))
                    ? QToolTip::text()
                    : QString();
            };
            QTRY_COMPARE(shownTip(), tip);
        }
        QVERIFY(pointAt(QPoint(1800, 1000)));
        QTRY_VERIFY(!tipWindow());
    }

    void onEveryDesktop_data()
    {
        addPanelRows(false);
    }

    // Needs a window manager with desktops to switch between.
    void onEveryDesktop()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        X11Desktop x;
        if (x.windowManager().isEmpty() || x.numberOfDesktops() < 2) {
            if (qEnvironmentVariableIsSet("VELMORAX_X11_REQUIRED"))
                QFAIL("no window manager with desktops: scripts/test runs the suites under openbox");
            QSKIP("needs a window manager with several desktops (scripts/test runs openbox)");
        }
        const int desktops = x.numberOfDesktops();
        QCOMPARE(x.currentDesktop(), 0);
        const auto backToFirst = qScopeGuard([&x] { x.switchToDesktop(0); });
        Fixture f(nullptr, notch);
        const Shown shown = make(f);
        QVERIFY(shown.window);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window));
        const xcb_window_t id = xcb_window_t(shown.window->winId());
        if (!x.overrideRedirect(id))
            QTRY_COMPARE(x.cardinal(id, "_NET_WM_DESKTOP"), std::optional<quint32>(0xFFFFFFFF));
        for (int desktop = 1; desktop <= desktops; ++desktop) {
            QVERIFY(x.switchToDesktop(desktop % desktops));
            QTRY_VERIFY2(x.isViewable(id), qPrintable(QStringLiteral("hidden on desktop %1").arg(desktop % desktops)));
            QVERIFY(shown.window->isVisible());
        }
    }
};

QTEST_MAIN(PanelDesktopTest)
#include "tst_paneldesktop_x11.moc"
