// Quick previews on the real X server: the panel on the pointer's screen and
// a real drag of the capture file (xdotool presses and moves the pointer)
// onto an in-process target.
#include "support/TestSupport.h"

#include "canvas/LevelRegistry.h"
#include "canvas/OverlayPanel.h"
#include "overlays/QuickCaptureOverlayController.h"
#include "overlays/QuickCaptureOverlayView.h"
#include "platform/Scheduler.h"
#include "platform/ScreenInfo.h"
#include "preview/ScreenshotFileDragSource.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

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

} // namespace

class QuickPreviewX11Test : public QObject
{
    Q_OBJECT

private slots:
    void init() { VELMORAX_REQUIRE_X11(); }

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
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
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
