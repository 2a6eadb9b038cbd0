// The top-centre shelf and the program's own windows on a 1366 × 768 screen
// declared to have a camera housing (VELMORAX_SCREEN_TOP_INSET=32), under
// openbox, read from the X server: Settings and the editor, opened by a
// command or brought forward by the user, are never left under the shelf (it
// closes and keeps its captures, which the next capture shows again), while
// a window that comes back without the keyboard (the editor after a capture)
// or gets it back from its own dialog leaves the shelf open.
#include "ProgramWindows.h"

#include "app/ShellPanelFactory.h"
#include "app/ShelfMakesWay.h"
#include "app/WindowPresenter.h"
#include "capture/CapturePanelFactory.h"
#include "overlays/DynamicQuickCaptureShelfController.h"
#include "overlays/DynamicQuickCaptureShelfView.h"
#include "platform/AppActivation.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "platform/X11CompositorWatch.h"
#include "support/OwnDesktop.h"
#include "support/X11Desktop.h"

#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The program's panels, keeping the shelf it makes for the test to read.
class RecordingPanels : public CapturePanelFactory
{
public:
    RecordingPanels(const ScreenInfo *screens, Scheduler *scheduler, LevelRegistry *levels)
        : m_panels(screens, scheduler, levels)
    {
    }
    TimerCountdownOverlay *createTimerCountdownOverlay(int count) override
    {
        return m_panels.createTimerCountdownOverlay(count);
    }
    QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &image, const QUrl &url,
                                                   QuickCaptureOverlay::Callbacks callbacks) override
    {
        return m_panels.createQuickCaptureOverlay(image, url, std::move(callbacks));
    }
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *store, QuickCaptureShelf::Callbacks callbacks) override
    {
        QuickCaptureShelf *made = m_panels.createQuickCaptureShelf(store, std::move(callbacks));
        shelf = qobject_cast<DynamicQuickCaptureShelfController *>(made);
        return made;
    }

    QPointer<DynamicQuickCaptureShelfController> shelf;

private:
    ShellPanelFactory m_panels;
};

bool click(const QPoint &global)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                              QStringLiteral("click"), QStringLiteral("1")})
        == 0;
}

// The program's windows (ProgramWindows: the editor's content view and
// Settings), the real capture store with the program's panels on the real
// screens, the window presenter and the rule under test, wired as the
// composition root wires them.
struct Desk
{
    Desk()
    {
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        store = std::make_unique<CaptureStore>(services);
        makesWay = std::make_unique<ShelfMakesWay>(store.get());
        editor()->setWindowTitle(QStringLiteral("Velmorax"));
        editor()->resize(1180, 700);
        presenter.addWindow(editor());
        makesWay->watchEditor(editor(), &hub);
    }

    QWidget *editor() const { return windows.editor.get(); }
    QWidget *settings() const { return windows.settingsWindow.get(); }

    // What the program's Settings command does.
    void openSettings()
    {
        windows.settingsWindow->openSettings();
        makesWay->watch(settings());
        makesWay->opened(settings());
    }

    // A capture, and its shelf opened to the end.
    bool captureIntoTheShelf()
    {
        store->simulateCapture();
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (panels.shelf && panels.shelf->panel()->isVisible() && panels.shelf->view()->isFullyOpen())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    bool shelfOnScreen() { return panels.shelf && desktop.isViewable(xcb_window_t(panels.shelf->panel()->winId())); }

    ProgramWindows windows;
    QtScheduler scheduler;
    QtScreenInfo screens;
    X11CompositorWatch compositor;
    LevelRegistry levels{&compositor};
    RecordingPanels panels{&screens, &scheduler, &levels};
    QTemporaryDir cache;
    std::unique_ptr<CaptureStore> store;
    QtAppActivation activation;
    NotificationHub hub;
    WindowPresenter presenter{&activation, &hub};
    std::unique_ptr<ShelfMakesWay> makesWay;
    X11Desktop desktop;
};

bool active(QWidget *window)
{
    return QTest::qWaitForWindowActive(window);
}

// A point of `window` that lies neither under the shelf nor under `other`.
QPoint clearOf(QWidget *window, const QRect &shelf, QWidget *other = nullptr)
{
    const QRect frame = window->frameGeometry();
    for (int y = frame.bottom() - 40; y > frame.top() + 40; y -= 40) {
        for (int x = frame.left() + 40; x < frame.right() - 40; x += 40) {
            const QPoint p(x, y);
            const bool underOther =
                other && other->isVisible() && other->frameGeometry().adjusted(-8, -8, 8, 8).contains(p);
            if (!shelf.contains(p) && !underOther)
                return p;
        }
    }
    return frame.center();
}

} // namespace

class ShelfMakesWayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("VELMORAX_SCREEN_TOP_INSET", "32");
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the suite's own X desktop");
    }

    void ourWindowsAreNeverLeftUnderTheShelf_data();
    void ourWindowsAreNeverLeftUnderTheShelf();
};

void ShelfMakesWayTest::ourWindowsAreNeverLeftUnderTheShelf_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("makesWay");
    QTest::newRow("Settings opened") << "settings" << true;
    QTest::newRow("the editor shown by Open Velmorax") << "open editor" << true;
    QTest::newRow("the editor brought forward from another program") << "from elsewhere" << true;
    QTest::newRow("the editor brought forward from Settings") << "from settings" << true;
    QTest::newRow("the editor back without the keyboard, as after a capture") << "quiet return" << false;
    QTest::newRow("the keyboard back from the editor's dialog") << "from dialog" << false;
}

void ShelfMakesWayTest::ourWindowsAreNeverLeftUnderTheShelf()
{
    QFETCH(QString, how);
    QFETCH(bool, makesWay);
    Desk desk;
    QVERIFY(desk.desktop.connected());
    QWidget *editor = desk.editor();
    QWidget *front = editor;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(screen.size(), QSize(1366, 768));

    // Before the capture.
    if (how == "from elsewhere" || how == "from settings" || how == "from dialog" || how == "quiet return") {
        desk.presenter.showEditor();
        QVERIFY(active(editor));
    }
    if (how == "from elsewhere")
        QVERIFY(desk.desktop.focusOwnWindow() != XCB_NONE);
    if (how == "from settings") {
        desk.openSettings();
        QVERIFY(active(desk.settings()));
    }
    if (how == "quiet return")
        editor->hide();

    QVERIFY(desk.captureIntoTheShelf());
    QVERIFY(desk.shelfOnScreen());
    const QRect shelf = desk.panels.shelf->frame().toRect();
    QVERIFY(shelf.intersects(QRect(0, 0, 1366, 300)));

    // The user's act.
    if (how == "settings") {
        desk.openSettings();
        front = desk.settings();
    } else if (how == "open editor") {
        desk.presenter.showEditor();
    } else if (how == "from elsewhere" || how == "from settings") {
        QTest::qWait(200);
        QVERIFY(click(clearOf(editor, shelf, how == "from settings" ? desk.settings() : nullptr)));
    } else if (how == "quiet return") {
        // As the editor comes back once a capture is over.
        QWindow *handle = editor->windowHandle();
        handle->setProperty("_q_showWithoutActivating", true);
        editor->show();
        handle->setProperty("_q_showWithoutActivating", QVariant());
    } else if (how == "from dialog") {
        QDialog dialog(editor);
        dialog.resize(300, 160);
        dialog.show();
        dialog.activateWindow();
        QTRY_VERIFY(dialog.windowHandle() && QGuiApplication::focusWindow() == dialog.windowHandle());
        dialog.close();
        QTRY_VERIFY(QGuiApplication::focusWindow() == editor->windowHandle());
    }
    QVERIFY(QTest::qWaitForWindowExposed(front));
    QVERIFY(front->frameGeometry().intersects(shelf));

    if (!makesWay) {
        // Long enough for a close to have run (0.28 s) several times over.
        QTest::qWait(1500);
        QVERIFY2(desk.shelfOnScreen(), "the shelf closed");
        QVERIFY(!desk.panels.shelf->isClosing());
        QCOMPARE(desk.store->quickPreviewItems().size(), 1);
        return;
    }

    // The shelf closes: on the server its window goes, and the window shows
    // where it hung, its own pixels rather than the shell's black.
    QTRY_VERIFY2(!desk.shelfOnScreen(), "the shelf is still on the screen");
    QVERIFY(desk.desktop.isViewable(xcb_window_t(front->winId())));
    const QRect under = shelf.intersected(front->geometry()).adjusted(0, 0, 0, -40);
    QVERIFY(!under.isEmpty());
    const auto blackPixels = [&] {
        const QImage pixels = desk.desktop.rootPixels(under);
        int black = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb p = pixels.pixel(x, y);
                black += qMax(qMax(qRed(p), qGreen(p)), qBlue(p)) < 6;
            }
        }
        return black;
    };
    QTRY_COMPARE(blackPixels(), 0);
    // Its captures are kept: the next capture shows them again, with its own.
    QCOMPARE(desk.store->quickPreviewItems().size(), 1);
    QVERIFY(desk.captureIntoTheShelf());
    QCOMPARE(desk.store->quickPreviewItems().size(), 2);
}

VELMORAX_OWN_DESKTOP_MAIN(ShelfMakesWayTest, {testsupport::OwnDesktop::Manager::openbox, QSize(1366, 768)})
#include "tst_shelfmakesway_x11.moc"
