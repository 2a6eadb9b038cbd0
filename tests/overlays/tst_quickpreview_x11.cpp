// Quick previews on the real X server: the panels of the classic preview, the
// notch preview and the notch shelf as another X client reads them (window
// type, states, override-redirect, placement on the pointer's screen, the
// keyboard focus left where it was), the classic card's hover over its whole
// frame, and real drags of the capture file (xdotool presses and moves the
// pointer) onto an in-process target and onto another program.
#include "support/FakeCompositorWatch.h"
#include "support/FakeScreenInfo.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "canvas/PanelCutout.h"
#include "capture/CapturePanelFactory.h"
#include "capture/CaptureStore.h"
#include "overlays/DynamicQuickCaptureShelfController.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "platform/XcbScreenGrabber.h"
#include "model/EditorState.h"
#include "preview/ScreenshotFileDragSource.h"
#include "preview/SymbolActionButton.h"
#include "support/FakeTextRecognizer.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolTip>
#include <QPainter>
#include <QScreen>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

QString xprop(WId window, const QString &property)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), property});
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Sets an environment variable for one test and restores it after.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// A window that takes text/uri-list drops (or refuses everything).
class DropTarget : public QWidget
{
public:
    explicit DropTarget(bool accepting)
    {
        setAcceptDrops(accepting);
        setWindowTitle(QStringLiteral("drop target"));
    }
    QList<QUrl> received;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        received = event->mimeData()->urls();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

// Real preview panels and shelf for a store on the real screen.
struct ServerPanels : CapturePanelFactory
{
    ServerPanels(const ScreenInfo &screens, Scheduler &scheduler) : screens(screens), scheduler(scheduler) {}
    TimerCountdownOverlay *createTimerCountdownOverlay(int) override { return nullptr; }
    QuickCaptureOverlay *createQuickCaptureOverlay(const QImage &image, const QUrl &fileURL,
                                                   QuickCaptureOverlay::Callbacks callbacks) override
    {
        auto *preview = new QuickCaptureOverlayController(image, fileURL, std::move(callbacks), screens, scheduler,
                                                          &levels);
        shown.append(preview->panel());
        previews.append(preview);
        return preview;
    }
    QuickCaptureShelf *createQuickCaptureShelf(CaptureStore *store, QuickCaptureShelf::Callbacks callbacks) override
    {
        auto *shelf = new DynamicQuickCaptureShelfController(store, std::move(callbacks), screens, scheduler, &levels);
        shown.append(shelf->panel());
        return shelf;
    }
    const ScreenInfo &screens;
    Scheduler &scheduler;
    LevelRegistry levels;
    QList<QPointer<OverlayPanel>> shown;
    QList<QPointer<QuickCaptureOverlayController>> previews;
};

// The drop target of another program (tests/overlays/drop_target.cpp),
// running while this lives. It reads a drop as a file manager does: after
// the release, over the X selection.
class OtherProgramDropTarget
{
public:
    explicit OtherProgramDropTarget(const QString &pngCopy)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(DROP_TARGET), {pngCopy});
    }
    ~OtherProgramDropTarget()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    // The window's rectangle on the screen, once it is up; empty if it never came.
    QRect window()
    {
        const QStringList ready = nextLine(QStringLiteral("ready"), 15000);
        if (ready.size() != 5)
            return {};
        return QRect(ready[1].toInt(), ready[2].toInt(), ready[3].toInt(), ready[4].toInt());
    }

    // What the next drop delivered: the file's address and the number of PNG
    // bytes it read; empty when no drop came.
    QStringList drop(int timeoutMs) { return nextLine(QStringLiteral("drop"), timeoutMs); }

private:
    QStringList nextLine(const QString &word, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (m_process.canReadLine()) {
                const QStringList parts = QString::fromUtf8(m_process.readLine()).trimmed().split(QLatin1Char(' '));
                if (parts.value(0) == word)
                    return parts;
            }
            QTest::qWait(20);
        }
        return {};
    }

    QProcess m_process;
};

// A press on `from`, moves to `to` and the release there, as a person drags
// (xdotool, real pointer events): the pointer goes on only once the drag has
// begun, and lets go once the program under it has taken up the offer (the
// drag's action has become a copy, as its cursor shows), not after a pause
// of a fixed length. Returns whether the gesture was done with the offer
// taken up.
bool dragWithThePointer(const QPoint &from, const QPoint &to)
{
    const auto xdotool = [](const QStringList &arguments) {
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    };
    const auto moveTo = [&xdotool](const QPoint &point) {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    };
    const QList<QDrag *> earlier = qApp->findChildren<QDrag *>(QString(), Qt::FindDirectChildrenOnly);
    QPointer<QDrag> drag;
    enum class Step { starting, overTarget, released } step = Step::starting;
    bool offered = false;
    bool ok = moveTo(from) && xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}) && moveTo(from + QPoint(4, 0));
    int polls = 0;
    // The drag runs a loop of its own inside this process: the steps are
    // taken from a timer, which goes on firing inside that loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++polls;
        // Given up after a generous while: the button is let go all the same.
        const bool late = polls > 3000;
        if (step == Step::starting) {
            for (QDrag *candidate : qApp->findChildren<QDrag *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!earlier.contains(candidate))
                    drag = candidate;
            }
            if (drag) {
                QObject::connect(drag, &QDrag::actionChanged, drag,
                                 [&offered](Qt::DropAction action) { offered = action == Qt::CopyAction; });
                offered = false;
                ok = moveTo((from + to) / 2) && moveTo(to) && ok;
                step = Step::overTarget;
                polls = 0;
                return;
            } else if (late) {
                ok = false;
            } else if (polls % 50 == 0) {
                ok = moveTo(from + QPoint(4 + polls / 50, 0)) && ok;
            }
        } else if (step == Step::overTarget) {
            if (!offered && !late && drag) {
                // A small move asks the target again where one went unanswered.
                if (polls % 50 == 0)
                    ok = moveTo(to + QPoint((polls / 50) % 2, 0)) && ok;
                return;
            }
            ok = offered && ok;
        }
        if (step != Step::released && (step == Step::overTarget || !ok)) {
            ok = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && ok;
            step = Step::released;
            poll.stop();
        }
    });
    poll.start();
    (void)QTest::qWaitFor([&step] { return step == Step::released; }, 120000);
    if (step != Step::released)
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    return ok && offered;
}

// Saves what the server shows (no compositor: clear parts come out black)
// and the same panels laid over a desktop picture as a compositor would.
void saveScreens(const QString &name, const QList<QPointer<OverlayPanel>> &panels)
{
    const QDir folder(qEnvironmentVariable("VELMORAX_SHOT_DIR"));
    QScreen *screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0).save(folder.filePath(name + QStringLiteral("-server.png")));
    QImage desk(screen->geometry().size(), QImage::Format_ARGB32_Premultiplied);
    const QImage fixture(testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png")));
    QPainter painter(&desk);
    if (fixture.isNull())
        desk.fill(QColor(0x6a, 0x8c, 0xaf));
    else
        painter.drawImage(desk.rect(), fixture);
    for (const QPointer<OverlayPanel> &panel : panels) {
        if (panel && panel->isVisible())
            painter.drawPixmap(panel->frame().topLeft(), panel->grab());
    }
    painter.end();
    desk.save(folder.filePath(name + QStringLiteral(".png")));
    // The part around the panels, at its real size.
    QRect around;
    for (const QPointer<OverlayPanel> &panel : panels) {
        if (panel && panel->isVisible())
            around |= panel->frame().toRect();
    }
    desk.copy(around.adjusted(-40, -40, 40, 40) & desk.rect()).save(folder.filePath(name + QStringLiteral("-near.png")));
}

} // namespace

class QuickPreviewX11Test : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

    void panelsOnTheServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("overrideRedirect");
        QTest::newRow("classic preview") << "classic" << false;
        QTest::newRow("notch preview") << "notch" << true;
        QTest::newRow("notch shelf") << "shelf" << true;
    }

    // With another program focused, each panel appears where the pointer's
    // screen puts it, typed and stated for the window manager before mapping,
    // notch panels override-redirect, and the other program keeps the focus.
    void panelsOnTheServer()
    {
        QFETCH(QString, kind);
        QFETCH(bool, overrideRedirect);
        // A declared camera housing makes the screen a notched one.
        ScopedEnvironment inset("VELMORAX_SCREEN_TOP_INSET", kind == "classic" ? QByteArray() : QByteArray("32"));
        X11Desktop other;
        const xcb_window_t front = other.focusOwnWindow();
        QVERIFY(front != XCB_NONE);

        QtScreenInfo screens;
        QVERIFY(!screens.screens().isEmpty());
        const ScreenDescription screen = screens.screens().first();
        const QPoint pointer = screen.frame.center().toPoint() + QPoint(-100, 60);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(pointer.x()),
                                    QString::number(pointer.y())}),
                 0);
        QTRY_COMPARE(screens.pointer().toPoint(), pointer);

        QtScheduler scheduler;
        LevelRegistry levels;
        QImage image(600, 340, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        std::unique_ptr<QuickCaptureOverlayController> preview;
        std::unique_ptr<DynamicQuickCaptureShelfController> shelf;
        OverlayPanel *panel = nullptr;
        QString title;
        QRect expected;
        if (kind == "shelf") {
            shelf = std::make_unique<DynamicQuickCaptureShelfController>(nullptr, QuickCaptureShelf::Callbacks{},
                                                                         screens, scheduler, &levels);
            shelf->show();
            panel = shelf->panel();
            title = QStringLiteral("Velmorax Quick Capture Shelf");
        } else {
            preview = std::make_unique<QuickCaptureOverlayController>(image, QUrl(), QuickCaptureOverlay::Callbacks{},
                                                                      screens, scheduler, &levels);
            QCOMPARE(preview->usesDynamicNotch(), kind == "notch");
            preview->show(0);
            panel = preview->panel();
            title = QStringLiteral("Velmorax Quick Capture");
        }
        if (kind == "classic") {
            const QRectF visible = screen.visibleFrame;
            expected = QRect(int(visible.left()) + 18, int(visible.bottom()) - 18 - 189, 356, 189);
        } else {
            // Hanging from the top edge of the full frame, centred.
            expected = QRect(int(screen.frame.center().x()) - 250, int(screen.frame.top()), 500, 212);
        }
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // The window: the panel and the room it leaves around it.
        QCOMPARE(panel->frame(), QRectF(expected));
        QTRY_COMPARE(other.rootGeometry(panel->winId()), expected.marginsAdded(panel->frameMargins()));

        const QString type = xprop(panel->winId(), QStringLiteral("_NET_WM_WINDOW_TYPE"));
        QVERIFY2(type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY")), qPrintable(type));
        // On every desktop: a window manager without a sticky state (openbox)
        // drops it and goes by _NET_WM_DESKTOP.
        const xcb_window_t id = xcb_window_t(panel->winId());
        QStringList states = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
        if (overrideRedirect || other.windowManager().isEmpty() || other.windowManagerSupports("_NET_WM_STATE_STICKY"))
            states.append("_NET_WM_STATE_STICKY");
        for (const QString &state : std::as_const(states))
            QTRY_VERIFY2(other.atoms(id, "_NET_WM_STATE").contains(state),
                         qPrintable(other.atoms(id, "_NET_WM_STATE").join(", ")));
        QTRY_COMPARE(other.cardinal(id, "_NET_WM_DESKTOP"), std::optional<quint32>(0xFFFFFFFF));
        QVERIFY(xprop(panel->winId(), QStringLiteral("_NET_WM_NAME")).endsWith(QStringLiteral("= \"%1\"").arg(title)));
        QCOMPARE(other.overrideRedirect(panel->winId()), overrideRedirect);

        // Opening (notch: on the next turn, 0.36 s) takes no focus either.
        QTest::qWait(500);
        QCOMPARE(other.focus(), front);
        QVERIFY(!panel->isActiveWindow());
        QVERIFY(QGuiApplication::focusWindow() == nullptr);
    }

    // The classic card's whole frame is its hover area. Without a compositor
    // the window is cut to the thumbnail and the column, so the gap between
    // them and the margin above are no longer the window's: the pointer
    // crossing them keeps the buttons, and only leaving the frame hides them.
    void classicHoverCoversTheWholeFrame_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("no compositor") << false;
        QTest::newRow("compositor") << true;
    }

    void classicHoverCoversTheWholeFrame()
    {
        QFETCH(bool, compositing);
        FakeCompositorWatch compositor(compositing);
        FakeScreenInfo screens;
        screens.screenList = {FakeScreenInfo::screen(QRectF(0, 0, 1440, 900), 24)};
        QtScheduler scheduler;
        LevelRegistry levels(&compositor);
        QuickCaptureOverlayController preview(QImage(600, 340, QImage::Format_RGB32), QUrl(), {}, screens, scheduler,
                                              &levels);
        OverlayPanel *panel = preview.panel();
        QuickCaptureOverlayView *view = preview.view();
        const auto moveTo = [](QPoint global) {
            return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                                  QString::number(global.x()),
                                                                  QString::number(global.y())})
                == 0;
        };
        const auto pointAt = [&](QPoint local) { return moveTo(panel->mapToGlobal(local)); };
        // Far from where the card comes.
        QVERIFY(moveTo(QPoint(1700, 100)));
        preview.show(0);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->cutout()->isCut(), !compositing);

        // Onto the thumbnail: the column comes.
        const QRect thumbnail = view->thumbnailRect().toRect();
        QVERIFY(pointAt(thumbnail.center()));
        QTRY_VERIFY(view->isHovering());
        QTRY_COMPARE(view->hoverProgress(), 1.0);
        // Into the 8-point gap on the way to the buttons, and into the margin
        // above the card: still over the frame, the buttons stay.
        for (const QPoint inFrame : {QPoint(thumbnail.right() + 4, thumbnail.center().y()), QPoint(150, 6)}) {
            QVERIFY(pointAt(inFrame));
            QTest::qWait(300);
            QVERIFY(panel->isPointerInside());
            QVERIFY(view->isHovering());
            QVERIFY(view->buttonColumn()->isVisible());
        }
        QVERIFY(pointAt(view->buttons().first()->geometry().center() + view->buttonColumn()->pos()));
        QTest::qWait(100);
        QVERIFY(view->isHovering());
        // Out of the frame: they go.
        QVERIFY(pointAt(QPoint(panel->width() + 60, panel->height() / 2)));
        QTRY_VERIFY(!view->isHovering());
        QVERIFY(!panel->isPointerInside());
    }

    // Screenshots to look at (only with VELMORAX_SHOT_DIR set): the classic
    // stack of three, and with a declared top inset the notch preview and the
    // shelf holding 1, 2 and 6 captures.
    void screenshots_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("captures");
        QTest::newRow("stack") << "stack" << 3;
        QTest::newRow("notch preview") << "notch-preview" << 1;
        QTest::newRow("shelf 1") << "shelf" << 1;
        QTest::newRow("shelf 2") << "shelf" << 2;
        QTest::newRow("shelf 6") << "shelf" << 6;
    }

    void screenshots()
    {
        QFETCH(QString, scene);
        QFETCH(int, captures);
        if (qEnvironmentVariableIsEmpty("VELMORAX_SHOT_DIR"))
            QSKIP("screenshots are taken only with VELMORAX_SHOT_DIR set");
        ScopedEnvironment inset("VELMORAX_SCREEN_TOP_INSET", scene == "stack" ? QByteArray() : QByteArray("32"));
        QtScreenInfo screens;
        QtScheduler scheduler;
        const QRectF frame = screens.screens().first().frame;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                                                      QString::number(frame.bottom() - 40)});
        ServerPanels panels(screens, scheduler);
        QTemporaryDir cache;
        if (scene == "notch-preview") {
            QImage image(testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png")));
            if (image.isNull()) {
                image = QImage(1440, 900, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
            }
            QuickCaptureOverlayController preview(image.scaledToWidth(680, Qt::SmoothTransformation), QUrl(), {},
                                                  screens, scheduler, &panels.levels);
            QVERIFY(preview.usesDynamicNotch());
            preview.show(0);
            QVERIFY(QTest::qWaitForWindowExposed(preview.panel()));
            QTest::qWait(600);
            saveScreens(scene, {preview.panel()});
            return;
        }
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        CaptureStore store(services);
        for (int i = 0; i < captures; ++i) {
            store.simulateCapture();
            QTest::qWait(400);
        }
        QTest::qWait(600);
        const QString name = scene == "stack" ? scene : QStringLiteral("shelf-%1").arg(captures);
        saveScreens(name, panels.shown);
    }

    void captureLeavesOurPopupsOut_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::newRow("a preview button's tooltip") << "tooltip";
        QTest::newRow("an open menu") << "menu";
    }

    // Nothing of ours is in a capture: a tooltip shown over a preview's
    // delete button, or an open menu, when the full-screen capture starts is
    // closed with the previews hidden, and the real grab shows none of it.
    // (The popup is painted in a colour nothing else here has.)
    void captureLeavesOurPopupsOut()
    {
        QFETCH(QString, popup);
        const QRgb marker = qRgb(255, 0, 255);
        const auto moveTo = [](QPoint global) {
            return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                                  QString::number(global.x()),
                                                                  QString::number(global.y())})
                == 0;
        };
        QVERIFY(moveTo(QPoint(900, 100)));
        QtScreenInfo screens;
        QtScheduler scheduler;
        ServerPanels panels(screens, scheduler);
        XcbScreenGrabber grabber;
        QTemporaryDir cache;
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.screenGrabber = &grabber;
        services.cacheRoot = cache.path();
        services.hideWindows = [] {};
        CaptureStore store(services);
        store.simulateCapture();
        QTRY_COMPARE(panels.previews.size(), 1);
        QuickCaptureOverlayController *preview = panels.previews.first();
        QVERIFY(QTest::qWaitForWindowExposed(preview->panel()));

        QWidget *shown = nullptr;
        QMenu menu;
        const QPalette oldTips = QToolTip::palette();
        const auto restoreTips = qScopeGuard([&] { QToolTip::setPalette(oldTips); });
        if (popup == QLatin1String("tooltip")) {
            QPalette tips = oldTips;
            tips.setColor(QPalette::ToolTipBase, QColor(marker));
            QToolTip::setPalette(tips);
            // Over the thumbnail the buttons come; the pointer stays on the
            // delete button until its tooltip shows.
            QuickCaptureOverlayView *view = preview->view();
            QVERIFY(moveTo(preview->panel()->mapToGlobal(view->thumbnailRect().center().toPoint())));
            QTRY_COMPARE(view->hoverProgress(), 1.0);
            QWidget *remove = nullptr;
            for (QWidget *button : view->buttons()) {
                if (button->toolTip() == QLatin1String("Delete screenshot"))
                    remove = button;
            }
            QVERIFY(remove);
            QVERIFY(moveTo(remove->mapToGlobal(remove->rect().center())));
            QTRY_VERIFY(
                [&] {
                    for (QWidget *window : QApplication::topLevelWidgets()) {
                        auto *label = qobject_cast<QLabel *>(window);
                        if (label && window->windowType() == Qt::ToolTip && window->isVisible()
                            && label->text() == QLatin1String("Delete screenshot")) {
                            shown = window;
                            return true;
                        }
                    }
                    return false;
                }());
        } else {
            menu.setStyleSheet(QStringLiteral("QMenu { background: #ff00ff; }"));
            menu.addAction(QStringLiteral("Capture Full Screen"));
            menu.popup(QPoint(700, 300));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            shown = &menu;
        }
        const QRect where = shown->frameGeometry();
        const auto markerPixels = [&](const QImage &image) {
            int count = 0;
            for (int y = where.top(); y <= where.bottom(); ++y) {
                for (int x = where.left(); x <= where.right(); ++x)
                    count += image.valid(x, y) && (image.pixel(x, y) | 0xff000000u) == marker;
            }
            return count;
        };
        QTRY_VERIFY(markerPixels(grabber.grab(QString(), false).image) > 0);

        store.capture(CaptureMode::fullscreen);
        QTRY_VERIFY_WITH_TIMEOUT(!store.isCapturing(), 30000);
        QCOMPARE(store.status(), QStringLiteral("Captured full screen."));
        const QImage shot(store.currentURL().toLocalFile());
        QVERIFY(!shot.isNull());
        QCOMPARE(markerPixels(shot), 0);
    }

    void dragOutIntoAnotherProgram_data()
    {
        QTest::addColumn<bool>("redacted");
        QTest::newRow("capture") << false;
        QTest::newRow("redacted capture") << true;
    }

    // A capture's preview dragged onto another program's window with the
    // pointer: that program reads the file's address and the PNG after the
    // release, while the preview closes; both are the capture file, or with
    // automatic redaction its redacted copy (never the capture file).
    void dragOutIntoAnotherProgram()
    {
        QFETCH(bool, redacted);
        QTemporaryDir folder;
        const QString pngCopy = folder.filePath(QStringLiteral("dropped.png"));
        OtherProgramDropTarget target(pngCopy);
        const QRect targetWindow = target.window();
        QVERIFY2(!targetWindow.isEmpty(), "the drop target did not come up");

        QtScreenInfo screens;
        QtScheduler scheduler;
        ServerPanels panels(screens, scheduler);
        FakeTextRecognizer recognizer;
        EditorState editor(nullptr);
        CaptureStore::Services services;
        services.scheduler = &scheduler;
        services.screenInfo = &screens;
        services.panels = &panels;
        services.cacheRoot = folder.filePath(QStringLiteral("cache"));
        services.hideWindows = [] {};
        CaptureStore store(services);
        if (redacted) {
            store.setTextRecognizer(&recognizer);
            store.shouldAutoRedactCapturedImage = [] { return true; };
            store.autoRedactEditorState = [&editor] { return &editor; };
            store.renderedQuickCaptureImage = [&] { return store.renderedImage(nullptr, editor.annotations()); };
            recognizer.setLines({{QStringLiteral("maria@example.com"), QRectF(0.1, 0.1, 0.4, 0.08)}});
        }
        store.simulateCapture();
        if (redacted) {
            QTRY_COMPARE(recognizer.pending(), 1);
            recognizer.finish();
            QCOMPARE(store.status(), QStringLiteral("Auto-pixelated 1 sensitive text area."));
        }
        QTRY_COMPARE(store.history().size(), 1);
        const CaptureItem capture = store.history().first();
        // The redacted copy can be dragged once its file is written.
        QTRY_VERIFY(!store.dragFile(capture).isEmpty());
        const QUrl dragged = store.dragFile(capture);
        QCOMPARE(dragged == capture.url, !redacted);
        QCOMPARE(panels.previews.size(), 1);
        QuickCaptureOverlayController *preview = panels.previews.first();
        QVERIFY(QTest::qWaitForWindowExposed(preview->panel()));
        QVERIFY(!preview->panel()->frame().toRect().intersects(targetWindow));

        ScreenshotFileDragSource *source = preview->view()->dragSource();
        QVERIFY(dragWithThePointer(source->mapToGlobal(source->rect().center()), targetWindow.center()));

        const QStringList drop = target.drop(10000);
        QVERIFY2(!drop.isEmpty(), "nothing was dropped on the other program");
        QCOMPARE(QUrl::fromEncoded(drop.value(1).toUtf8()), dragged);
        QFile file(dragged.toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(drop.value(2).toLongLong(), qint64(bytes.size()));
        QFile received(pngCopy);
        QVERIFY(received.open(QIODevice::ReadOnly));
        QVERIFY(received.readAll() == bytes);
        // The drop was taken: the preview has closed, the capture file stays.
        QTRY_VERIFY(panels.previews.first().isNull());
        QVERIFY(QFileInfo::exists(capture.url.toLocalFile()));
    }

    void dragOut_data()
    {
        QTest::addColumn<bool>("accepting");
        QTest::newRow("accepted drop") << true;
        QTest::newRow("refused drop") << false;
    }

    // A press and a move on the thumbnail drag the file; an accepted drop
    // closes the preview once and leaves the file, a refused one changes nothing.
    void dragOut()
    {
        QFETCH(bool, accepting);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Velmorax-Area-2025-03-07-09-05-02.png"));
        QImage image(600, 340, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path));
        QtScreenInfo screens;
        QtScheduler scheduler;
        LevelRegistry levels;
        int closes = 0;
        QuickCaptureOverlay::Callbacks callbacks;
        callbacks.onClose = [&] { ++closes; };
        QuickCaptureOverlayController preview(image, QUrl::fromLocalFile(path), callbacks, screens, scheduler,
                                              &levels);
        QVERIFY(!preview.usesDynamicNotch());
        preview.show(0);
        // Placed on the pointer's screen, 18 points from its lower-left corner.
        const QRectF visible = screens.screens().at(screens.screenIndexAt(screens.pointer())).visibleFrame;
        QCOMPARE(preview.panel()->frame().topLeft(), QPointF(visible.left() + 18, visible.bottom() - 18 - 189));

        DropTarget target(accepting);
        target.setGeometry(int(visible.left()) + 600, int(visible.top()) + 100, 300, 200);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QVERIFY(QTest::qWaitForWindowExposed(preview.panel()));

        const QPoint from = preview.view()->dragSource()->mapToGlobal(QPoint(150, 80));
        const QPoint to = target.mapToGlobal(QPoint(150, 100));
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                       QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                       QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousemove"),
                       QString::number(from.x() + 4), QString::number(from.y()), QStringLiteral("sleep"),
                       QStringLiteral("0.3"), QStringLiteral("mousemove"), QString::number(to.x()),
                       QString::number(to.y()), QStringLiteral("sleep"), QStringLiteral("0.3"),
                       QStringLiteral("mousemove"), QString::number(to.x() + 3), QString::number(to.y() + 2),
                       QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"), QStringLiteral("1")});
        QVERIFY(xdotool.waitForStarted());
        QTRY_VERIFY(xdotool.state() == QProcess::NotRunning);
        QTest::qWait(300);
        if (accepting) {
            QTRY_COMPARE(target.received, QList<QUrl>{QUrl::fromLocalFile(path)});
            QTRY_COMPARE(closes, 1);
            QVERIFY(!preview.panel()->isVisible());
        } else {
            QVERIFY(target.received.isEmpty());
            QCOMPARE(closes, 0);
            QVERIFY(preview.panel()->isVisible());
        }
        QVERIFY(QFileInfo::exists(path));
        QTest::qWait(200);
        QCOMPARE(closes, accepting ? 1 : 0);
    }
};

QTEST_MAIN(QuickPreviewX11Test)
#include "tst_quickpreview_x11.moc"
