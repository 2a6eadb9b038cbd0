// The editor on a tiling window manager (i3 with its bar, without a tray),
// tiled beside another program's window, as a real X client of a desktop of
// the suite's own:
// - i3 gives the window the width it chooses, also one below the 920 points
//   the window asks for: the export controls stay whole on screen and the
//   canvas fits what there is, also once the editor is brought forward
//   again, or shown again after it was hidden;
// - a capture takes our windows out of the picture without laying the
//   user's windows out anew: the shot shows them where they stood (the
//   desktop's background where the editor was) and the editor comes back in
//   its place. A floating editor is hidden as on any desktop, and one out of
//   sight is left alone.
#include "ProgramWindows.h"

#include "app/EditorCaptureReturn.h"
#include "app/WindowPresenter.h"
#include "canvas/StyledButton.h"
#include "capture/CaptureStore.h"
#include "editor/BottomQuickBar.h"
#include "canvas/ElidedPushButton.h"
#include "editor/ExportControls.h"
#include "editor/SymbolButton.h"
#include "editor/TopEditorBar.h"
#include "platform/AppActivation.h"
#include "platform/NotificationHub.h"
#include "platform/XcbScreenGrabber.h"

#include "support/FakeScreenGrabber.h"
#include "support/FakeScreenInfo.h"
#include "support/ManualScheduler.h"
#include "support/OwnDesktop.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

constexpr quint32 desktopColour = 0x2E8B57;
constexpr quint32 otherColour = 0xC04020;

QRgb rgb(quint32 pixel)
{
    return qRgb(int(pixel >> 16) & 0xFF, int(pixel >> 8) & 0xFF, int(pixel) & 0xFF);
}

// The editor window as the program builds it: the root view with the
// inspector column under a menu bar.
struct TiledEditor
{
    TiledEditor()
    {
        window.setWindowTitle(QStringLiteral("Velmorax"));
        window.menuBar()->addMenu(QStringLiteral("Velmorax"))->addAction(QStringLiteral("Settings\u2026"));
        content = windows.editor.release();
        window.setCentralWidget(content);
        window.resize(1280, 820);
    }

    xcb_window_t id() const { return xcb_window_t(window.winId()); }

    ProgramWindows windows;
    ContentView *content = nullptr;
    QMainWindow window;
};

} // namespace

class TilingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editorTiledNarrowKeepsItsControls_data();
    void editorTiledNarrowKeepsItsControls();
    void captureKeepsTheUserLayout_data();
    void captureKeepsTheUserLayout();

private:
    // Shows the editor; i3 tiles it to the right of the other window.
    bool showTiled(TiledEditor &editor);
    QByteArray i3(const QString &command);

    std::unique_ptr<X11Desktop> m_desktop;
    xcb_window_t m_other = XCB_NONE;
};

void TilingTest::init()
{
    VELMORAX_REQUIRE_X11();
    QVERIFY(testsupport::OwnDesktop::current());
    m_desktop = std::make_unique<X11Desktop>();
    QVERIFY(m_desktop->connected());
    QCOMPARE(m_desktop->windowManager(), QStringLiteral("i3"));
    xcb_connection_t *c = m_desktop->connection();
    // The desktop's background, and the other program's window in a colour
    // of its own.
    const quint32 background[] = {desktopColour};
    xcb_change_window_attributes(c, m_desktop->root(), XCB_CW_BACK_PIXEL, background);
    xcb_clear_area(c, 0, m_desktop->root(), 0, 0, 0, 0);
    m_other = m_desktop->mapOwnWindow();
    QVERIFY(m_other != XCB_NONE);
    const quint32 fill[] = {otherColour};
    xcb_change_window_attributes(c, m_other, XCB_CW_BACK_PIXEL, fill);
    xcb_clear_area(c, 0, m_other, 0, 0, 0, 0);
    xcb_flush(c);
}

void TilingTest::cleanup()
{
    m_desktop.reset();
    m_other = XCB_NONE;
    i3(QStringLiteral("workspace 1"));
}

QByteArray TilingTest::i3(const QString &command)
{
    return testsupport::OwnDesktop::current()->i3Message({command});
}

bool TilingTest::showTiled(TiledEditor &editor)
{
    editor.window.show();
    if (!QTest::qWaitForWindowExposed(&editor.window))
        return false;
    // Two columns side by side on the 1280 points of the screen.
    return QTest::qWaitFor([&] {
        const QRect other = m_desktop->rootGeometry(m_other);
        return other.width() < 700 && editor.window.width() < 700 && editor.content->width() == editor.window.width();
    });
}

void TilingTest::editorTiledNarrowKeepsItsControls_data()
{
    // The width i3 gives the editor's column.
    QTest::addColumn<int>("column");
    // What brings the editor forward once it is tiled: nothing, the program
    // showing it (a preview's edit button, the tray's "Open Velmorax"), or
    // the same after it was hidden to the tray.
    QTest::addColumn<QString>("then");
    QTest::newRow("796") << 796 << QString();
    QTest::newRow("640, half the screen") << 640 << QString();
    QTest::newRow("533") << 533 << QString();
    QTest::newRow("450") << 450 << QString();
    QTest::newRow("640, brought forward") << 640 << QStringLiteral("forward");
    QTest::newRow("640, hidden and shown again") << 640 << QStringLiteral("hidden");
}

void TilingTest::editorTiledNarrowKeepsItsControls()
{
    QFETCH(int, column);
    QFETCH(QString, then);
    TiledEditor editor;
    QVERIFY(showTiled(editor));
    QVERIFY(!i3(QStringLiteral("[id=%1] resize set width %2 px").arg(editor.id()).arg(column)).isEmpty());
    // The window takes the column less i3's borders.
    QTRY_VERIFY(qAbs(editor.window.width() - column) < 12);
    QtAppActivation activation;
    NotificationHub hub;
    WindowPresenter presenter(&activation, &hub);
    presenter.addWindow(&editor.window);
    if (then == QLatin1String("hidden")) {
        presenter.hideEditorToMenuBar();
        QTRY_VERIFY(m_desktop->rootGeometry(m_other).width() > 1200);
    }
    if (!then.isEmpty()) {
        presenter.showEditor();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.window));
        QTRY_VERIFY(m_desktop->rootGeometry(m_other).width() < 700);
        // What the window manager settles on is what the window lays out in.
        QTest::qWait(300);
        QTRY_VERIFY(qAbs(editor.window.width() - column) < 12);
        xcb_get_geometry_cookie_t cookie = xcb_get_geometry(m_desktop->connection(), editor.id());
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> onScreen(
            xcb_get_geometry_reply(m_desktop->connection(), cookie, nullptr), &std::free);
        QVERIFY(onScreen);
        QCOMPARE(int(onScreen->width), editor.window.width());
    }
    QVERIFY(editor.window.width() < editor.window.minimumWidth());
    ContentView *content = editor.content;
    QTRY_COMPARE(content->width(), editor.window.width());
    // Export and its save button, whole, inside the window and on the screen
    // (once the layout requests posted on the way have been handled).
    const QRect screen(QPoint(0, 0), editor.window.screen()->size());
    const ExportControls *exports = content->topBar()->exportControls();
    // The save button may lend a little of its padding to its name, which
    // still shows whole.
    const auto whole = [&editor, exports](const QWidget *control) {
        const int least = control == exports->saveButton() ? control->minimumSizeHint().width()
                                                           : control->sizeHint().width();
        return editor.window.rect().contains(QRect(control->mapTo(&editor.window, QPoint(0, 0)), control->size()))
            && control->width() >= least;
    };
    QTRY_VERIFY(whole(exports->exportButton()) && whole(exports->saveButton()));
    for (const QWidget *control : QList<const QWidget *>{exports->exportButton(), exports->saveButton()})
        QVERIFY(screen.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
    QCOMPARE(exports->saveButton()->text(), QStringLiteral("PNG"));
    auto *save = qobject_cast<const ElidedPushButton *>(exports->saveButton());
    QVERIFY(save);
    QCOMPARE(save->shownText(), QStringLiteral("PNG"));
    QVERIFY(content->rect().contains(
        QRect(content->topBar()->captureButton(CaptureMode::area)->mapTo(content, QPoint(0, 0)),
              content->topBar()->captureButton(CaptureMode::area)->size())));
    for (const QWidget *button : content->bottomBar()->quickButtons())
        QVERIFY(content->rect().contains(QRect(button->mapTo(content, QPoint(0, 0)), button->size())));

    // "Fit": the canvas inside the workspace, which ends at the window's edges.
    CanvasWorkspace *workspace = content->workspace();
    QCOMPARE(workspace->geometry().right(), content->rect().right());
    const QRectF canvas = workspace->displayedCanvasRect();
    QVERIFY(!canvas.isEmpty());
    QVERIFY(workspace->canvasArea().adjusted(-0.5, -0.5, 0.5, 0.5).contains(canvas));
}

void TilingTest::captureKeepsTheUserLayout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hasTray");
    // "tiled", "floating", or "elsewhere" (tiled on another workspace); a
    // grab that fails leaves no picture.
    QTest::addColumn<QString>("editorIs");
    QTest::newRow("full screen") << int(CaptureMode::fullscreen) << false << "tiled";
    QTest::newRow("full screen, with a tray") << int(CaptureMode::fullscreen) << true << "tiled";
    QTest::newRow("timer") << int(CaptureMode::timer) << false << "tiled";
    QTest::newRow("floating editor, with a tray: hidden") << int(CaptureMode::fullscreen) << true << "floating";
    QTest::newRow("editor on another workspace: left alone") << int(CaptureMode::fullscreen) << false << "elsewhere";
    QTest::newRow("failed grab: the cover goes too") << int(CaptureMode::fullscreen) << false << "tiled, grab fails";
}

void TilingTest::captureKeepsTheUserLayout()
{
    QFETCH(int, mode);
    QFETCH(bool, hasTray);
    QFETCH(QString, editorIs);

    TiledEditor editor;
    QVERIFY(showTiled(editor));
    if (editorIs == QLatin1String("floating")) {
        QVERIFY(!i3(QStringLiteral("[id=%1] floating enable").arg(editor.id())).isEmpty());
        QTRY_VERIFY(m_desktop->rootGeometry(m_other).width() > 1200);
    } else if (editorIs == QLatin1String("elsewhere")) {
        QVERIFY(!i3(QStringLiteral("[id=%1] move container to workspace 2").arg(editor.id())).isEmpty());
        QTRY_VERIFY(m_desktop->rootGeometry(m_other).width() > 1200);
    }
    const QRect other = m_desktop->rootGeometry(m_other);
    const QRect editorFrame = m_desktop->rootGeometry(m_desktop->topLevelOf(editor.id()));

    QTemporaryDir cache;
    ManualScheduler scheduler;
    FakeScreenInfo screens;
    // No monitor of that name: the grab takes the whole root window.
    screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1280, 800), 0, 0, QString())};
    XcbScreenGrabber grabber;
    FakeScreenGrabber failingGrabber;
    const bool grabFails = editorIs.endsWith(QLatin1String("grab fails"));
    EditorCaptureReturn *editorReturn = nullptr;
    CaptureStore::Services services;
    services.screenGrabber = grabFails ? static_cast<ScreenGrabber *>(&failingGrabber) : &grabber;
    services.scheduler = &scheduler;
    services.screenInfo = &screens;
    services.cacheRoot = cache.path();
    services.hideWindows = [&editorReturn] { editorReturn->hideForCapture(); };
    CaptureStore store(services);
    EditorCaptureReturn returner(&store, [hasTray] { return hasTray; });
    editorReturn = &returner;
    returner.setEditor(&editor.window);

    store.capture(CaptureMode(mode));
    // A timer's countdown runs first.
    for (int i = 0; i < 200 && !store.status().startsWith(QStringLiteral("Waiting for")); ++i)
        scheduler.advance(100);
    QVERIFY(store.status().startsWith(QStringLiteral("Waiting for")));
    // Time for the window manager to lay the windows out again if it would.
    QTest::qWait(400);
    QCOMPARE(m_desktop->rootGeometry(m_other), other);
    const bool hidden = editorIs == QLatin1String("floating");
    QCOMPARE(editor.window.isVisible(), !hidden);
    scheduler.advance(120);
    QTRY_VERIFY(!store.isCapturing());
    const bool tiled = editorIs.startsWith(QLatin1String("tiled"));
    if (grabFails) {
        QVERIFY2(store.status().startsWith(QStringLiteral("Capture failed: ")), qPrintable(store.status()));
    } else {
        QCOMPARE(store.status(), CaptureMode(mode) == CaptureMode::timer ? QStringLiteral("Captured timer.")
                                                                       : QStringLiteral("Captured full screen."));
        // The shot: the other window where it stood; where the tiled editor
        // was (its title bar too), the desktop; where the floating one was,
        // what lies below it.
        const QImage shot(store.currentURL().toLocalFile());
        QCOMPARE(shot.size(), QSize(1280, 800));
        QCOMPARE(shot.pixel(other.center()), rgb(otherColour));
        if (tiled) {
            QCOMPARE(shot.pixel(editorFrame.center()), rgb(desktopColour));
            QCOMPARE(shot.pixel(editorFrame.topLeft() + QPoint(20, 3)), rgb(desktopColour));
        } else {
            QCOMPARE(shot.pixel(QPoint(900, 400)), rgb(otherColour));
        }
    }

    // Afterwards: the user's layout as it was, the editor in its place (a
    // hidden one stays hidden with a tray).
    QTest::qWait(300);
    QCOMPARE(m_desktop->rootGeometry(m_other), other);
    QCOMPARE(editor.window.isVisible(), !hidden);
    if (!hidden)
        QCOMPARE(m_desktop->rootGeometry(m_desktop->topLevelOf(editor.id())), editorFrame);
    // Nothing of ours is left over the screen.
    const QImage after = grabber.grab(QString(), false).image;
    if (tiled)
        QVERIFY(after.pixel(editorFrame.center()) != rgb(desktopColour));
}

VELMORAX_OWN_DESKTOP_MAIN(TilingTest, {testsupport::OwnDesktop::Manager::i3, QSize(1280, 800), true, false})
#include "tst_tiling_x11.moc"
