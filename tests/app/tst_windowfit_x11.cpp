// The program's windows fit the screen they are on, on a desktop of the
// suite's own under openbox: RandR monitors of different sizes and scales on
// one Xvfb screen (made with xrandr; QT_SCREEN_SCALE_FACTORS by name).
//
// - On 1920 x 1080 at scale 2, 1366 x 768 at 1.25 and 1024 x 600 at 1, the
//   editor, Settings and the capture history open inside the monitor,
//   decorations included, with their bottom controls on it (the editor's
//   bottom bar and status line, the history's buttons). Settings keeps its
//   tabs in view however far its pane scrolls, and opens again at the top of
//   the pane.
// - Moved from a monitor at scale 1 to one at scale 2 and back, as the
//   window manager moves a dragged window, the editor, Settings and a pin
//   keep their size in points (a pin its 420 x 280).
// - When the monitor under the editor goes and the remaining one is
//   narrower than the editor's minimum of 920 points (960 pixels at 1.5),
//   the editor is made as narrow as that monitor.
// - Hidden to the tray, or by a capture, and shown again while the pointer
//   is on another monitor (the tray's "Open Velmorax", a quick preview's
//   edit, the history's Open), the editor comes back where the user left it: the same monitor, place
//   and size in points, with a monitor of another scale beside it or one of
//   the same; also when it fills its monitor (at scale 1 or 2), with its
//   bottom bar and status line still on it.
// - Settings opened by Ctrl+, or from a menu, in the editor opens on the
//   editor's monitor while the pointer rests on another (of another scale or
//   the same); opened with none of the program's windows holding the keyboard
//   (from the tray) it opens on the pointer's.
// - A dialog opened from the editor on the monitor at scale 2 (also after
//   a monitor went away and came back, and after the editor was
//   maximised and restored) stands centred on the editor's frame, inside
//   the monitor, at that monitor's scale and no larger than it shows.
#include "ProgramWindows.h"

#include "app/ActionInEveryWindow.h"
#include "app/EditorCaptureReturn.h"
#include "app/SettingsWindowOpener.h"
#include "app/ShellActions.h"

#include "app/WindowPlacement.h"
#include "app/WindowPresenter.h"
#include "editor/BottomQuickBar.h"
#include "editor/CanvasWorkspace.h"
#include "overlays/ClassicCaptureHistoryView.h"
#include "overlays/FloatingPinWindow.h"
#include "platform/AppActivation.h"
#include "platform/DialogLayer.h"
#include "platform/NotificationHub.h"
#include "platform/QtSaveDialogs.h"
#include "platform/ScreenInfo.h"
#include "settings/VelmoraxSettingsView.h"

#include "support/FakeCaptureHistorySource.h"
#include "support/ModalDialog.h"
#include "support/OwnDesktop.h"
#include "support/RandrMonitors.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <cstdio>

using testsupport::pointAt;
using testsupport::shown;

namespace {

struct Monitor
{
    const char *name;
    QRect rect; // device pixels on the X screen
    qreal scale;
};

// The first takes the screen's output over. The two narrow ones at 1.5 come
// first so that the remaining one is the primary screen, where Qt puts the
// windows of a monitor that goes.
const Monitor narrow{"NARROW", QRect(0, 0, 960, 800), 1.5};
const Monitor narrowOther{"NARROWB", QRect(960, 0, 960, 800), 1.5};
const Monitor big{"BIG", QRect(1920, 0, 1920, 1080), 2};
const Monitor mid{"MID", QRect(3840, 0, 1366, 768), 1.25};
const Monitor small{"SMALL", QRect(5206, 0, 1024, 600), 1};
const Monitor one{"ONE", QRect(6230, 0, 1920, 1080), 1};
const Monitor two{"TWO", QRect(8150, 0, 2880, 1800), 2};
const Monitor *const monitors[] = {&narrow, &narrowOther, &big, &mid, &small, &one, &two};
const QSize desktopSize(11030, 1800);

enum class Shown { editor, settings, history, pin };

const QScreen *screenNamed(const char *name)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

// How the editor leaves the screen and comes back.
enum class Road {
    // Hidden to the tray, and "Open Velmorax" from it.
    trayOpen,
    // Hidden by a capture, shown by the preview's edit or the history's
    // Open.
    captureThenEdit,
};

// How Settings is asked for.
enum class Asked {
    // Ctrl+, in the editor, which has the keyboard.
    editorKey,
    // "Settings…" chosen with the keys from a menu of the editor.
    editorMenu,
    // With no window of the program holding the keyboard, as from the tray.
    noWindowOfOurs,
};

// What the editor went through before a dialog opens over it.
enum class Before { nothing, monitorRoundTrip, maximisedAndBack };

// Moves the window's frame as the window manager moves it on a drag.
bool moveFrameTo(xcb_window_t frame, QPoint device)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(frame),
                                                         QString::number(device.x()), QString::number(device.y())})
        == 0;
}

} // namespace

Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Asked)
Q_DECLARE_METATYPE(const Monitor *)

class WindowFitTest : public QObject
{
    Q_OBJECT

    QtScreenInfo screens;

    // The window's client area on the server, in device pixels.
    QRect clientOf(X11Desktop &desktop, const QWidget *window)
    {
        return desktop.rootGeometry(xcb_window_t(window->winId()));
    }

    // The window manager's frame round it (or the window itself).
    QRect frameOf(X11Desktop &desktop, const QWidget *window)
    {
        const xcb_window_t id = xcb_window_t(window->winId());
        const xcb_window_t top = desktop.topLevelOf(id);
        return desktop.rootGeometry(top != XCB_NONE ? top : id);
    }

    // Waits until the window's frame has stood still for a second (the
    // window manager and the program's own watches are done with it); on a
    // busy machine that can take a while.
    bool frameSettles(X11Desktop &desktop, const QWidget *window)
    {
        QDeadlineTimer deadline(VELMORAX_TEST_WAIT_MS);
        QRect before = frameOf(desktop, window);
        while (!deadline.hasExpired()) {
            QTest::qWait(1000);
            const QRect now = frameOf(desktop, window);
            if (now == before)
                return true;
            before = now;
        }
        return false;
    }

    // Waits until the program is done placing a window it has just shown
    // (its watch over the window manager's first placements has ended) and
    // the frame has stood still since.
    bool placed(X11Desktop &desktop, const QWidget *window)
    {
        const auto watching = [window] {
            return window->findChild<QObject *>(QStringLiteral("velmoraxMappingWatch"), Qt::FindDirectChildrenOnly)
                != nullptr;
        };
        return QTest::qWaitFor([&] { return !watching(); }, VELMORAX_TEST_WAIT_MS) && frameSettles(desktop, window);
    }

    // Where a widget inside a window is drawn on the server, in device pixels.
    QRect drawnOf(X11Desktop &desktop, const QWidget *widget)
    {
        const QWidget *window = widget->window();
        const qreal ratio = window->windowHandle()->devicePixelRatio();
        const QRectF inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        const QRect client = clientOf(desktop, window);
        return QRectF(client.topLeft() + inWindow.topLeft() * ratio, inWindow.size() * ratio).toAlignedRect();
    }

    // The program's windows with the presenter following the screens, as
    // the program has them, and the editor window round the editor's content.
    struct Shell
    {
        explicit Shell(const ScreenInfo &screens) : presenter(&activation, &hub)
        {
            presenter.followScreens(screens);
            editor.setWindowTitle(QStringLiteral("Velmorax"));
            content = windows.editor.get();
            editor.setCentralWidget(windows.editor.release());
            editor.resize(1280, 820);
            presenter.addWindow(&editor);
            // Statuses show under the canvas.
            windows.store->setStatus(QStringLiteral("Copied screenshot."));
        }

        // Settings, as the program opens it.
        QWidget *openSettings()
        {
            QWidget *window = windows.settingsWindow.get();
            WindowPlacement::openOnOpeningScreen(window);
            windows.settingsWindow->openSettings();
            WindowPlacement::keepInsideWhileMapping(window);
            return window;
        }

        ProgramWindows windows;
        QtAppActivation activation;
        NotificationHub hub;
        WindowPresenter presenter;
        QMainWindow editor;
        ContentView *content;
    };

private slots:
    void init()
    {
        VELMORAX_REQUIRE_X11();
        QVERIFY(testsupport::OwnDesktop::current());
        QTRY_COMPARE(screens.screens().size(), int(std::size(monitors)));
    }

    void cleanup()
    {
        if (testsupport::OwnDesktop::current() && screens.screens().size() < int(std::size(monitors))) {
            QVERIFY(testsupport::setMonitor(QString::fromLatin1(narrowOther.name), narrowOther.rect, false));
            QTRY_COMPARE(screens.screens().size(), int(std::size(monitors)));
        }
    }

    void windowFitsItsScreen_data()
    {
        QTest::addColumn<const Monitor *>("monitor");
        QTest::addColumn<Shown>("which");
        for (const Monitor *monitor : {&big, &mid, &small}) {
            const QString at = QStringLiteral("%1x%2 at %3")
                                   .arg(monitor->rect.width())
                                   .arg(monitor->rect.height())
                                   .arg(monitor->scale);
            QTest::addRow("the editor, %s", qPrintable(at)) << monitor << Shown::editor;
            QTest::addRow("Settings, %s", qPrintable(at)) << monitor << Shown::settings;
            QTest::addRow("the capture history, %s", qPrintable(at)) << monitor << Shown::history;
        }
    }

    void windowFitsItsScreen()
    {
        QFETCH(const Monitor *, monitor);
        QFETCH(Shown, which);
        Shell shell(screens);
        QVERIFY(pointAt(monitor->rect.center()));

        X11Desktop desktop;
        QVERIFY(desktop.connected());
        const QRect area = monitor->rect;
        const auto inside = [&](const QRect &r) { return area.contains(r); };
        QWidget *window = nullptr;
        // What must be on the monitor besides the frame.
        QList<QWidget *> bottom;
        switch (which) {
        case Shown::editor:
            shell.presenter.showEditor();
            window = &shell.editor;
            bottom = {shell.content->bottomBar(), shell.content->workspace()->statusLine()};
            break;
        case Shown::settings:
            window = shell.openSettings();
            break;
        case Shown::history: {
            // It opens on the screen of the window in front.
            shell.presenter.showEditor();
            QVERIFY(QTest::qWaitForWindowExposed(&shell.editor));
            QTRY_VERIFY(shell.editor.isActiveWindow());
            window = shell.windows.showHistoryOn(&screens);
            auto *view = window->findChild<ClassicCaptureHistoryView *>();
            QVERIFY(view);
            bottom = {view->openButton(), view->copyButton(), view->trashButton()};
            break;
        }
        case Shown::pin:
            QFAIL("pins have rows of their own");
        }
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto frame = [&] {
            const OverlayPanel *panel = qobject_cast<const OverlayPanel *>(window);
            // A panel's window keeps clear room round what it draws.
            return panel ? clientOf(desktop, window).marginsRemoved(panel->frameMargins()) : frameOf(desktop, window);
        };
        QTRY_VERIFY2(inside(frame()), qPrintable(shown(frame()) + " on " + shown(area)));
        // Once the window manager is done with it.
        QTest::qWait(500);
        QVERIFY2(inside(frame()), qPrintable(shown(frame()) + " on " + shown(area)));
        for (QWidget *control : std::as_const(bottom)) {
            QVERIFY(control && control->isVisible());
            QVERIFY2(inside(drawnOf(desktop, control)),
                     qPrintable(control->metaObject()->className() + QStringLiteral(" at ")
                                + shown(drawnOf(desktop, control)) + " on " + shown(area)));
        }
        if (which == Shown::settings) {
            // Every monitor here is lower than Settings: scrolled to the end
            // of each pane, the tabs stay in full view and on the monitor.
            auto *settings = static_cast<SettingsWindow *>(window);
            VelmoraxSettingsView *view = settings->view();
            QTabBar *tabs = view->tabBar();
            const auto tabsInView = [&] {
                return tabs->visibleRegion().boundingRect() == tabs->rect() && inside(drawnOf(desktop, tabs));
            };
            const auto scrollers = [&] {
                QList<QScrollArea *> shown;
                for (QScrollArea *scroll : window->findChildren<QScrollArea *>())
                    if (scroll->isVisible())
                        shown << scroll;
                return shown;
            };
            bool scrolled = false;
            for (int tab = 0; tab < view->count(); ++tab) {
                view->setCurrentIndex(tab);
                QTest::qWait(20);
                for (QScrollArea *scroll : scrollers()) {
                    QVERIFY(inside(drawnOf(desktop, scroll->viewport())));
                    QScrollBar *bar = scroll->verticalScrollBar();
                    if (scroll->viewport()->height() < scroll->widget()->minimumSizeHint().height())
                        QVERIFY(bar->isVisible());
                    scrolled = scrolled || bar->maximum() > 0;
                    bar->setValue(bar->maximum());
                }
                QTest::qWait(20);
                QVERIFY2(tabsInView(), qPrintable(QStringLiteral("tab %1: tabs at ").arg(tab)
                                                  + shown(drawnOf(desktop, tabs))));
            }
            QVERIFY(scrolled);
            // Closed scrolled down, it opens again at the top.
            settings->close();
            QTRY_VERIFY(!settings->isVisible());
            shell.openSettings();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            for (QScrollArea *scroll : window->findChildren<QScrollArea *>())
                QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->minimum());
            QVERIFY(tabsInView());
        }
    }

    void windowKeepsItsSizeInPoints_data()
    {
        QTest::addColumn<Shown>("which");
        QTest::addColumn<const Monitor *>("from");
        QTest::addColumn<const Monitor *>("to");
        QTest::newRow("the editor, from scale 1 to 2") << Shown::editor << &one << &two;
        QTest::newRow("the editor, from scale 2 to 1") << Shown::editor << &two << &one;
        QTest::newRow("Settings, from scale 1 to 2") << Shown::settings << &one << &two;
        QTest::newRow("Settings, from scale 2 to 1") << Shown::settings << &two << &one;
        QTest::newRow("a pin, from scale 1 to 2") << Shown::pin << &one << &two;
        QTest::newRow("a pin, from scale 2 to 1") << Shown::pin << &two << &one;
    }

    void windowKeepsItsSizeInPoints()
    {
        QFETCH(Shown, which);
        QFETCH(const Monitor *, from);
        QFETCH(const Monitor *, to);
        Shell shell(screens);
        QVERIFY(pointAt(from->rect.center()));

        QWidget *window = nullptr;
        std::unique_ptr<FloatingPinWindow> pin;
        if (which == Shown::editor) {
            shell.presenter.showEditor();
            window = &shell.editor;
        } else if (which == Shown::pin) {
            QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x3A, 0x6E, 0xA5));
            pin = std::make_unique<FloatingPinWindow>(Picture(image), screens);
            const QScreen *screen = screenNamed(from->name);
            QVERIFY(screen);
            pin->move(screen->geometry().topLeft() + QPoint(100, 100));
            pin->present();
            window = pin.get();
        } else {
            window = shell.openSettings();
        }
        QVERIFY(QTest::qWaitForWindowExposed(window));
        X11Desktop desktop;
        QVERIFY(desktop.connected());
        QTRY_VERIFY(from->rect.contains(frameOf(desktop, window)));
        QVERIFY(placed(desktop, window));
        const QSize points = window->size();
        if (which == Shown::pin)
            QCOMPARE(points, QSize(420, 280));
        QTRY_COMPARE(clientOf(desktop, window).size(), points * from->scale);

        // Dragged across: the frame now stands on the other monitor.
        const xcb_window_t top = desktop.topLevelOf(xcb_window_t(window->winId()));
        QVERIFY(top != XCB_NONE);
        QVERIFY(moveFrameTo(top, to->rect.topLeft() + QPoint(100, 100)));
        QTRY_COMPARE(window->windowHandle()->devicePixelRatio(), to->scale);
        QTRY_COMPARE(clientOf(desktop, window).size(), points * to->scale);
        QTRY_COMPARE(window->size(), points);
        QTRY_VERIFY2(to->rect.contains(frameOf(desktop, window)), qPrintable(shown(frameOf(desktop, window))));
        // And it stays so once the window manager is done with it.
        QTest::qWait(500);
        QCOMPARE(window->size(), points);
        QCOMPARE(clientOf(desktop, window).size(), points * to->scale);
    }

    void editorNarrowsToTheRemainingMonitor()
    {
        Shell shell(screens);
        QMainWindow &editor = shell.editor;
        QVERIFY(pointAt(narrowOther.rect.center()));
        shell.presenter.showEditor();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        X11Desktop desktop;
        QVERIFY(desktop.connected());
        QTRY_VERIFY2(narrowOther.rect.contains(frameOf(desktop, &editor)),
                     qPrintable(shown(frameOf(desktop, &editor))));
        QVERIFY(placed(desktop, &editor));

        QVERIFY(testsupport::deleteMonitor(QString::fromLatin1(narrowOther.name)));
        QTRY_COMPARE(screens.screens().size(), int(std::size(monitors)) - 1);
        QTRY_VERIFY2(narrow.rect.contains(frameOf(desktop, &editor)), qPrintable(shown(frameOf(desktop, &editor))));
        QTest::qWait(500);
        QVERIFY2(narrow.rect.contains(frameOf(desktop, &editor)),
                 qPrintable(shown(frameOf(desktop, &editor))));
        QVERIFY(editor.width() <= narrow.rect.width() / narrow.scale);
        for (QWidget *control : {static_cast<QWidget *>(shell.content->bottomBar()),
                                 static_cast<QWidget *>(shell.content->workspace()->statusLine())})
            QVERIFY2(narrow.rect.contains(drawnOf(desktop, control)), qPrintable(shown(drawnOf(desktop, control))));
    }

    void editorComesBackWhereItWasLeft_data()
    {
        QTest::addColumn<const Monitor *>("home");
        QTest::addColumn<const Monitor *>("other");
        QTest::addColumn<Road>("road");
        QTest::addColumn<bool>("fills");
        const struct
        {
            const char *name;
            const Monitor *home;
            const Monitor *other;
            bool fills;
        } pairs[] = {
            {"left on scale 1, pointer on scale 2", &one, &two, false},
            {"left on scale 2, pointer on scale 1", &two, &one, false},
            {"two at scale 1", &one, &small, false},
            // As large as the monitor lets it be, title bar against the
            // top: borders counted other than the window manager draws
            // them would push its bottom off the monitor.
            {"filling a monitor at scale 2, pointer on scale 1", &big, &one, true},
            {"filling a monitor at scale 1, pointer on scale 2", &small, &two, true},
        };
        for (const auto &pair : pairs) {
            QTest::addRow("%s, the tray's Open", pair.name)
                << pair.home << pair.other << Road::trayOpen << pair.fills;
            QTest::addRow("%s, a capture and the preview's edit", pair.name)
                << pair.home << pair.other << Road::captureThenEdit << pair.fills;
        }
    }

    void editorComesBackWhereItWasLeft()
    {
        QFETCH(const Monitor *, home);
        QFETCH(const Monitor *, other);
        QFETCH(Road, road);
        QFETCH(bool, fills);
        Shell shell(screens);
        QMainWindow &editor = shell.editor;
        // Larger than the monitor shows: the program makes it fill it.
        if (fills)
            editor.resize(home->rect.size() / home->scale + QSize(200, 200));
        X11Desktop desktop;
        QVERIFY(desktop.connected());
        QVERIFY(pointAt(home->rect.center()));
        shell.presenter.showEditor();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTRY_VERIFY(home->rect.contains(frameOf(desktop, &editor)));
        QVERIFY(placed(desktop, &editor));
        if (!fills) {
            // The user drags it somewhere of their own on that monitor.
            const xcb_window_t top = desktop.topLevelOf(xcb_window_t(editor.winId()));
            QVERIFY(top != XCB_NONE);
            const QRect shownAt = frameOf(desktop, &editor);
            QVERIFY(moveFrameTo(top, home->rect.topLeft() + QPoint(60, 90)));
            QTRY_VERIFY(frameOf(desktop, &editor) != shownAt);
            QVERIFY(frameSettles(desktop, &editor));
        }
        const QRect left = frameOf(desktop, &editor);
        const QSize points = editor.size();
        QVERIFY2(home->rect.contains(left), qPrintable(shown(left)));

        // With a tray, which is the way back in.
        EditorCaptureReturn capture(shell.windows.store.get(), [] { return true; });
        capture.setEditor(&editor);
        if (road == Road::trayOpen)
            shell.presenter.hideEditorToMenuBar();
        else
            capture.hideForCapture();
        QTRY_VERIFY(!desktop.isViewable(xcb_window_t(editor.winId())));
        // The tray, the preview or the history is on the other monitor.
        QVERIFY(pointAt(other->rect.center()));
        shell.presenter.showEditor();
        QTRY_VERIFY(desktop.isViewable(xcb_window_t(editor.winId())));
        QTRY_COMPARE(frameOf(desktop, &editor), left);
        // And it stays so once the window manager is done with it.
        QTest::qWait(1000);
        QCOMPARE(frameOf(desktop, &editor), left);
        QCOMPARE(editor.windowHandle()->screen()->name(), QString::fromLatin1(home->name));
        QCOMPARE(editor.size(), points);
        QCOMPARE(clientOf(desktop, &editor).size(), points * home->scale);
        for (QWidget *control : {static_cast<QWidget *>(shell.content->bottomBar()),
                                 static_cast<QWidget *>(shell.content->workspace()->statusLine())})
            QVERIFY2(home->rect.contains(drawnOf(desktop, control)), qPrintable(shown(drawnOf(desktop, control))));
    }

    void settingsOpensWhereTheUserIs_data()
    {
        QTest::addColumn<const Monitor *>("editorOn");
        QTest::addColumn<const Monitor *>("pointerOn");
        QTest::addColumn<Asked>("asked");
        QTest::addColumn<const Monitor *>("expected");
        QTest::newRow("Ctrl+, in the editor at scale 1, pointer on scale 2")
            << &one << &two << Asked::editorKey << &one;
        QTest::newRow("Ctrl+, in the editor at scale 2, pointer on scale 1")
            << &two << &one << Asked::editorKey << &two;
        QTest::newRow("Ctrl+, in the editor, pointer on another at scale 1")
            << &small << &one << Asked::editorKey << &small;
        QTest::newRow("the editor's menu at scale 1, pointer on scale 2")
            << &one << &two << Asked::editorMenu << &one;
        QTest::newRow("no window of ours has the keyboard: the pointer's monitor")
            << &one << &two << Asked::noWindowOfOurs << &two;
    }

    void settingsOpensWhereTheUserIs()
    {
        QFETCH(const Monitor *, editorOn);
        QFETCH(const Monitor *, pointerOn);
        QFETCH(Asked, asked);
        QFETCH(const Monitor *, expected);
        Shell shell(screens);
        X11Desktop desktop;
        QVERIFY(desktop.connected());
        // Settings as the program opens it: its one action, whose keys work
        // in every window of the program.
        ProgramWindows &w = shell.windows;
        SettingsWindowOpener opener([&w] {
            return SettingsServices{w.shortcuts.get(), w.backend.get(), w.updates.get(), w.permission.store.get(),
                                    &w.settingsStore, &w.keys, nullptr};
        });
        ShellActions actions(nullptr, &shell.presenter, &opener, [] {});
        ActionInEveryWindow settingsKey(actions.settingsAction());

        QVERIFY(pointAt(editorOn->rect.center()));
        shell.presenter.showEditor();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.editor));
        QTRY_VERIFY(editorOn->rect.contains(frameOf(desktop, &shell.editor)));
        QVERIFY(placed(desktop, &shell.editor));
        QMenu menu(&shell.editor);
        menu.addAction(actions.settingsAction());
        if (asked == Asked::noWindowOfOurs) {
            shell.presenter.hideEditorToMenuBar();
            QTRY_VERIFY(!QGuiApplication::focusWindow());
        } else {
            QTRY_VERIFY(shell.editor.isActiveWindow());
        }
        if (asked == Asked::editorMenu) {
            menu.popup(shell.editor.mapToGlobal(QPoint(20, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
        }

        QVERIFY(pointAt(pointerOn->rect.center()));
        const auto keys = [](const QStringList &names) {
            return QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + names) == 0;
        };
        switch (asked) {
        case Asked::editorKey:
            QVERIFY(keys({QStringLiteral("ctrl+comma")}));
            break;
        case Asked::editorMenu:
            QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
            break;
        case Asked::noWindowOfOurs:
            actions.run(ShellCommand::openSettings);
            break;
        }
        QTRY_VERIFY(opener.window() && opener.window()->isVisible());
        SettingsWindow *settings = opener.window();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(placed(desktop, settings));
        QVERIFY2(expected->rect.contains(frameOf(desktop, settings)),
                 qPrintable(shown(frameOf(desktop, settings)) + " on " + shown(expected->rect)));
        QCOMPARE(settings->windowHandle()->screen()->name(), QString::fromLatin1(expected->name));
        QCOMPARE(clientOf(desktop, settings).size(), settings->size() * expected->scale);
    }

    void dialogStandsCentredOnItsOwner_data()
    {
        QTest::addColumn<Before>("before");
        QTest::newRow("on the monitor at scale 2") << Before::nothing;
        QTest::newRow("after a monitor went away and came back") << Before::monitorRoundTrip;
        QTest::newRow("after the editor was maximised and restored") << Before::maximisedAndBack;
    }

    void dialogStandsCentredOnItsOwner()
    {
        QFETCH(Before, before);
        // The monitor at scale 2 that is shorter (720 points) than the save
        // dialog Qt makes on a monitor at scale 1.
        const Monitor &monitor = big;
        Shell shell(screens);
        DialogLayer layer(QCoreApplication::instance());
        QMainWindow &editor = shell.editor;
        X11Desktop desktop;
        QVERIFY(desktop.connected());
        QVERIFY(pointAt(monitor.rect.center()));
        shell.presenter.showEditor();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTRY_VERIFY(monitor.rect.contains(frameOf(desktop, &editor)));
        QVERIFY(placed(desktop, &editor));
        const xcb_window_t top = desktop.topLevelOf(xcb_window_t(editor.winId()));
        QVERIFY(top != XCB_NONE);
        switch (before) {
        case Before::nothing:
            break;
        case Before::monitorRoundTrip: {
            // The monitor beside it goes and comes back (Qt takes the scale
            // of a monitor by its name only at start: the one the editor is
            // on stays).
            const Monitor &beside = mid;
            const auto back = qScopeGuard([&] {
                if (screens.screens().size() < int(std::size(monitors)))
                    testsupport::setMonitor(QString::fromLatin1(beside.name), beside.rect, false);
            });
            QVERIFY(testsupport::deleteMonitor(QString::fromLatin1(beside.name)));
            QTRY_COMPARE(screens.screens().size(), int(std::size(monitors)) - 1);
            QTest::qWait(2500);
            QVERIFY(testsupport::setMonitor(QString::fromLatin1(beside.name), beside.rect, false));
            QTRY_COMPARE(screens.screens().size(), int(std::size(monitors)));
            QTest::qWait(2500);
            QVERIFY(monitor.rect.contains(frameOf(desktop, &editor)));
            break;
        }
        case Before::maximisedAndBack: {
            const QRect normal = frameOf(desktop, &editor);
            editor.showMaximized();
            QTRY_VERIFY(editor.isMaximized());
            // The window manager marks it maximised before it moves it.
            QTRY_VERIFY(frameOf(desktop, &editor) != normal);
            QVERIFY(frameSettles(desktop, &editor));
            editor.showNormal();
            QTRY_VERIFY(!editor.isMaximized());
            // Back at its own place, however late the window manager gets
            // there on a busy machine.
            QTRY_COMPARE(frameOf(desktop, &editor), normal);
            break;
        }
        }
        QVERIFY(frameSettles(desktop, &editor));
        editor.activateWindow();
        QTRY_VERIFY(editor.isActiveWindow());

        QRect dialogFrame;
        QRect dialogClient;
        QSize dialogPoints;
        qreal dialogRatio = 0;
        QRect editorFrame;
        testsupport::whenModalDialogShows<QDialog>([&](QDialog *dialog) {
            const xcb_window_t id = xcb_window_t(dialog->winId());
            QTRY_VERIFY(desktop.isViewable(id));
            // Where it settles once the window manager has decorated it.
            QVERIFY(frameSettles(desktop, dialog));
            dialogFrame = desktop.rootGeometry(desktop.topLevelOf(id));
            dialogClient = desktop.rootGeometry(id);
            dialogPoints = dialog->size();
            dialogRatio = dialog->windowHandle()->devicePixelRatio();
            editorFrame = frameOf(desktop, &editor);
            dialog->reject();
        });
        SaveDialogs::SaveRequest request;
        request.title = QStringLiteral("Save Velmorax");
        request.startFolder = QDir::tempPath();
        request.proposedName = QStringLiteral("Velmorax-2026-12-14-10-00-00.png");
        request.nameFilters = {QStringLiteral("PNG image (*.png)")};
        QtSaveDialogs().savePath(request);

        QVERIFY(dialogFrame.isValid());
        const QString where = shown(dialogFrame) + " over " + shown(editorFrame) + " on " + shown(monitor.rect);
        QVERIFY2(monitor.rect.contains(dialogFrame), qPrintable(where));
        // Centred within a pixel (the half an odd difference leaves, and
        // QRect's centre).
        const QPoint offset = dialogFrame.center() - editorFrame.center();
        QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1, qPrintable(where));
        // In the monitor's points.
        QCOMPARE(dialogRatio, monitor.scale);
        QCOMPARE(dialogClient.size(), dialogPoints * monitor.scale);
    }
};

int main(int argc, char *argv[])
{
    bool fatal = false;
    auto desktop = testsupport::startOwnDesktopForMain({testsupport::OwnDesktop::Manager::openbox, desktopSize}, &fatal);
    if (fatal)
        return 1;
    testsupport::OwnDesktop::setCurrent(desktop.get());
    if (desktop) {
        // The monitors are named, and their scales given, before the
        // application connects.
        QStringList factors;
        for (const Monitor *monitor : monitors) {
            if (!testsupport::setMonitor(QString::fromLatin1(monitor->name), monitor->rect, monitor == &narrow)) {
                std::fprintf(stderr, "monitor %s could not be set up\n", monitor->name);
                return 1;
            }
            factors << QStringLiteral("%1=%2").arg(QString::fromLatin1(monitor->name)).arg(monitor->scale);
        }
        qputenv("QT_SCREEN_SCALE_FACTORS", factors.join(QLatin1Char(';')).toLatin1());
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WindowFitTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&tc, argc, argv);
    testsupport::OwnDesktop::setCurrent(nullptr);
    return result;
}

#include "tst_windowfit_x11.moc"
