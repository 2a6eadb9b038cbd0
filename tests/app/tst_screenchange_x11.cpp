// The program's windows when the monitor they stand on goes away, on a
// desktop of the suite's own under openbox, or under i3 (with --i3, which
// tiles the editor, lays it out anew on the remaining monitor itself, and
// floats Settings, dialogs, panels and pins): two monitors of different scales
// on one Xvfb screen (RandR monitors made with xrandr; QT_SCREEN_SCALE_FACTORS),
// 1920 x 1080 at scale 1 and 2880 x 1800 at scale 2 to its right. A window
// shown on the right monitor lies, once that monitor is removed, inside the
// remaining one, decorations included: the editor (2560 pixels wide at
// scale 2, so it must also be made to fit), Settings, a dialog over the
// editor, and the floating panels and pins at their own size in points
// (the window system leaves a window the same pixels as it moves it to a
// screen of another scale: twice as many points from scale 2 to 1).
#include "ProgramWindows.h"

#include "app/WindowPlacement.h"
#include "app/WindowPresenter.h"
#include "overlays/CaptureHistoryOverlayController.h"
#include "overlays/CaptureLauncherOverlayController.h"
#include "overlays/CaptureLauncherView.h"
#include "overlays/ClassicCaptureHistoryView.h"
#include "overlays/FloatingPinWindow.h"
#include "platform/AppActivation.h"
#include "platform/NotificationHub.h"
#include "platform/ScreenInfo.h"

#include "support/FakeCaptureHistorySource.h"
#include "support/OwnDesktop.h"
#include "support/RandrMonitors.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

using testsupport::pointAt;
using testsupport::shown;

namespace {

const QRect monitorA(0, 0, 1920, 1080);
const QRect monitorB(1920, 0, 2880, 1800);

enum class Shown { editor, settings, dialogOverEditor, history, launcher, pin };

// How many monitors i3 works with.
int activeOutputs(const testsupport::OwnDesktop &desktop)
{
    int active = 0;
    const QJsonArray outputs = QJsonDocument::fromJson(desktop.i3Message({"-t", "get_outputs"})).array();
    for (const QJsonValue &output : outputs)
        active += output.toObject().value("active").toBool() ? 1 : 0;
    return active;
}

} // namespace

Q_DECLARE_METATYPE(Shown)

class ScreenChangeTest : public QObject
{
    Q_OBJECT

    QtScreenInfo screens;

    static bool tiling()
    {
        return testsupport::OwnDesktop::current()
            && testsupport::OwnDesktop::current()->options().manager == testsupport::OwnDesktop::Manager::i3;
    }

    // The window's frame on the server (the window manager's frame round
    // it, where it has one), in device pixels of the root window.
    QRect frameOf(X11Desktop &desktop, const QWidget *window)
    {
        const xcb_window_t id = xcb_window_t(window->winId());
        const xcb_window_t top = desktop.topLevelOf(id);
        return desktop.rootGeometry(top != XCB_NONE ? top : id);
    }

private slots:
    void init()
    {
        VELMORAX_REQUIRE_X11();
        QVERIFY(testsupport::OwnDesktop::current());
        QTRY_COMPARE(screens.screens().size(), 2);
        QVERIFY(pointAt(monitorB.center()));
        // i3 opens windows on the monitor that has its focus.
        if (tiling())
            QVERIFY(!testsupport::OwnDesktop::current()->i3Message({"focus output B"}).isEmpty());
    }

    void cleanup()
    {
        if (screens.screens().size() < 2 && testsupport::OwnDesktop::current()) {
            QVERIFY(testsupport::setMonitor(QStringLiteral("B"), monitorB, false));
            QTRY_COMPARE(screens.screens().size(), 2);
        }
    }

    void windowMovesOntoTheRemainingMonitor_data()
    {
        QTest::addColumn<Shown>("which");
        QTest::newRow("the editor") << Shown::editor;
        QTest::newRow("Settings") << Shown::settings;
        QTest::newRow("a dialog over the editor") << Shown::dialogOverEditor;
        QTest::newRow("the capture history") << Shown::history;
        QTest::newRow("the capture launcher") << Shown::launcher;
        QTest::newRow("a pin moved onto the monitor") << Shown::pin;
    }

    void windowMovesOntoTheRemainingMonitor()
    {
        QFETCH(Shown, which);
        ProgramWindows windows;
        QtAppActivation activation;
        NotificationHub hub;
        WindowPresenter presenter(&activation, &hub);
        presenter.followScreens(screens);

        QMainWindow editor;
        editor.setWindowTitle(QStringLiteral("Velmorax"));
        editor.setCentralWidget(windows.editor.release());
        editor.resize(1280, 820);
        presenter.addWindow(&editor);

        QPointer<QWidget> window;
        std::unique_ptr<QMessageBox> dialog;
        std::unique_ptr<FloatingPinWindow> pin;
        // The panels' own size: none for the other windows.
        QSize panelSize;
        // Room a panel's window keeps clear around what it draws, which may
        // reach past the monitor's edge.
        QMargins room;
        // The panels open on the screen of the window in front: the editor's.
        OverlayServices services = windows.overlayServices;
        services.screens = &screens;
        if (which != Shown::settings && which != Shown::pin) {
            presenter.showEditor();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            window = &editor;
        }
        switch (which) {
        case Shown::editor:
            break;
        case Shown::settings:
            // As the program opens it.
            window = windows.settingsWindow.get();
            WindowPlacement::openOnOpeningScreen(window);
            windows.settingsWindow->openSettings();
            WindowPlacement::keepInsideWhileMapping(window);
            break;
        case Shown::dialogOverEditor:
            dialog = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Replace preset"),
                                                   QStringLiteral("A preset with this name exists."),
                                                   QMessageBox::Yes | QMessageBox::No, &editor);
            dialog->show();
            window = dialog.get();
            break;
        case Shown::history: {
            QTRY_VERIFY(editor.isActiveWindow());
            window = windows.showHistoryOn(&screens);
            panelSize = ClassicCaptureHistoryView::naturalSize;
            break;
        }
        case Shown::launcher: {
            QTRY_VERIFY(editor.isActiveWindow());
            auto *controller = new CaptureLauncherOverlayController(services, [](CaptureMode) {}, [] {});
            windows.overlays.append(controller);
            controller->show();
            windows.scheduler.advance(1000);
            window = controller->panel();
            panelSize = CaptureLauncherView::viewSize;
            room = CaptureLauncherView::pillMargins;
            break;
        }
        case Shown::pin: {
            // A pin opens on the first monitor; the user drags it across.
            QImage picture(640, 400, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::darkCyan);
            pin = std::make_unique<FloatingPinWindow>(Picture(picture), screens);
            pin->present();
            QVERIFY(QTest::qWaitForWindowExposed(pin.get()));
            pin->move(monitorB.left() + 700, 600);
            window = pin.get();
            break;
        }
        }
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        X11Desktop desktop;
        QVERIFY(desktop.connected());
        const auto drawn = [&] { return frameOf(desktop, window).marginsRemoved(room); };
        QTRY_VERIFY2(monitorB.contains(drawn()), qPrintable(shown(drawn())));
        // The user works a while: what the program checks as a window is
        // shown and placed (two seconds) is over.
        QTest::qWait(2500);

        QVERIFY(testsupport::deleteMonitor(QStringLiteral("B")));
        QTRY_COMPARE(screens.screens().size(), 1);
        QTRY_VERIFY2(monitorA.contains(drawn()), qPrintable(shown(drawn())));
        if (panelSize.isValid())
            QTRY_COMPARE(frameOf(desktop, window).size(), panelSize);
        // And it stays there once the window manager is done.
        QTest::qWait(500);
        QVERIFY2(monitorA.contains(drawn()), qPrintable(shown(drawn())));
        if (which == Shown::dialogOverEditor)
            QTRY_VERIFY2(monitorA.contains(frameOf(desktop, &editor)), qPrintable(shown(frameOf(desktop, &editor))));
    }
};

int main(int argc, char *argv[])
{
    // --i3: under i3 instead of openbox (not an argument for the test runner).
    std::vector<char *> arguments(argv, argv + argc);
    const auto i3 = std::find_if(arguments.begin(), arguments.end(), [](const char *a) { return qstrcmp(a, "--i3") == 0; });
    const bool tiling = i3 != arguments.end();
    if (tiling)
        arguments.erase(i3);
    argc = int(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();

    bool fatal = false;
    auto desktop = testsupport::startOwnDesktopForMain(
        {tiling ? testsupport::OwnDesktop::Manager::i3 : testsupport::OwnDesktop::Manager::openbox,
         QSize(monitorA.width() + monitorB.width(), monitorB.height())},
        &fatal);
    if (fatal)
        return 1;
    testsupport::OwnDesktop::setCurrent(desktop.get());
    if (desktop) {
        // The monitors are named before the application connects.
        bool named = testsupport::setMonitor(QStringLiteral("A"), monitorA, true)
            && testsupport::setMonitor(QStringLiteral("B"), monitorB, false);
        // i3 has taken both before the program starts.
        for (int i = 0; i < 100 && named && tiling && activeOutputs(*desktop) < 2; ++i)
            QThread::msleep(100);
        if (!named) {
            std::fprintf(stderr, "the two monitors could not be set up\n");
            return 1;
        }
        qputenv("QT_SCREEN_SCALE_FACTORS", "A=1;B=2");
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ScreenChangeTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&tc, argc, argv);
    testsupport::OwnDesktop::setCurrent(nullptr);
    return result;
}

#include "tst_screenchange_x11.moc"
