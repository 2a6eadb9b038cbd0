// Screen grabs and the interactive screenshot tool against a real X server
// whose root window shows the desktop fixture: grabs must carry the screen's
// own pixels, the pointer where it really is, and maim's picks must come back
// with the size the user dragged, or cancelled without a file.
#include "platform/MaimScreenshotTool.h"
#include "platform/XcbScreenGrabber.h"
#include "support/RootPicture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFuture>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// True once another client (slop, inside maim) holds the pointer: our own
// grab attempt then answers AlreadyGrabbed; one that succeeds is let go at
// once. (The keyboard is not probed the same way: slop gives up on it after a
// few quick tries, and a probe that holds it at that moment leaves the pick
// deaf to Escape.)
bool selectionIsWaiting()
{
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(nullptr, &screenNumber), xcb_disconnect);
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return false;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::unique_ptr<xcb_grab_pointer_reply_t, void (*)(void *)> reply(
        xcb_grab_pointer_reply(c,
                               xcb_grab_pointer(c, 0, screen->root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr),
        std::free);
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

// Ends a pick that is still waiting (a failed check must not leave maim
// holding the pointer for the cases after it).
void cancelLeftoverPick(const QFuture<SystemScreenshotTool::Result> &pick)
{
    for (int attempt = 0; attempt < 20 && !pick.isFinished(); ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTest::qWait(250);
    }
}

// The bounding box of the pixels in which a and b differ.
QRect differingArea(const QImage &a, const QImage &b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((rowA[x] & 0xffffff) != (rowB[x] & 0xffffff))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Where a grab holds a pixel that is not fully opaque (the X server leaves
// the fourth byte of a 24-bit screen's pixels undefined); none: (-1, -1).
QPoint firstTranslucent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class TestScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fullScreenGrabIsTheScreensPixels_data();
    void fullScreenGrabIsTheScreensPixels();
    void pointerIsDrawnWhereItIs_data();
    void pointerIsDrawnWhereItIs();
    void namedMonitorTakesItsRectangle();
    void unreachableServerIsAnError();

    void areaDragGivesItsSize();
    void escapeCancelsWithoutFile();
    void screenSelectionTakesTheRectangle();

private:
    QFuture<SystemScreenshotTool::Result> startPick(SystemScreenshotTool::Selection selection, const QString &path);

    QImage m_desktop;
    QSize m_screenSize;
    QTemporaryDir m_dir;
};

void TestScreenCapture::initTestCase()
{
    if (!testsupport::onX11())
        return;
    const QString fixture = testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png"));
    QVERIFY2(!fixture.isEmpty(), "the desktop fixture is missing");
    m_desktop = QImage(fixture).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!m_desktop.isNull());
    // Shown with the fourth byte of every pixel 0, which a 24-bit X server
    // may hand out as it is: grabs must still be opaque.
    QImage shown = m_desktop.copy();
    for (int y = 0; y < shown.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            row[x] &= 0x00ffffffu;
    }
    QString error;
    QVERIFY2(testsupport::showOnRootWindow(shown, &error), qPrintable(error));
    QScreen *screen = QGuiApplication::primaryScreen();
    m_screenSize = screen->geometry().size() * screen->devicePixelRatio();
}

void TestScreenCapture::fullScreenGrabIsTheScreensPixels_data()
{
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<bool>("named");
    QTest::newRow("no name: the root window") << QString() << false;
    QTest::newRow("an unknown name: the root window") << QStringLiteral("no-such-output") << false;
    QTest::newRow("the primary screen's name") << QString() << true;
}

void TestScreenCapture::fullScreenGrabIsTheScreensPixels()
{
    VELMORAX_REQUIRE_X11();
    QFETCH(QString, screenName);
    QFETCH(bool, named);
    if (named)
        screenName = QGuiApplication::primaryScreen()->name();
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));

    XcbScreenGrabber grabber;
    const ScreenGrabber::Result result = grabber.grab(screenName, false);
    QVERIFY2(!result.image.isNull(), qPrintable(result.error));
    QCOMPARE(result.image.size(), m_screenSize);
    QCOMPARE(result.image.format(), QImage::Format_RGB32);
    const QImage expected = m_desktop.copy(QRect(QPoint(0, 0), m_screenSize));
    const QRect differing = differingArea(result.image, expected);
    QVERIFY2(differing.isEmpty(), qPrintable(QStringLiteral("pixels differ within %1,%2 %3x%4")
                                                 .arg(differing.x())
                                                 .arg(differing.y())
                                                 .arg(differing.width())
                                                 .arg(differing.height())));
    QCOMPARE(firstTranslucent(result.image), QPoint(-1, -1));
}

void TestScreenCapture::pointerIsDrawnWhereItIs_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::newRow("inside") << QPoint(400, 300);
    QTest::newRow("near the top-left corner") << QPoint(3, 2);
    QTest::newRow("elsewhere") << QPoint(1000, 700);
}

void TestScreenCapture::pointerIsDrawnWhereItIs()
{
    VELMORAX_REQUIRE_X11();
    QFETCH(QPoint, position);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(position.x()), QString::number(position.y())}));

    XcbScreenGrabber grabber;
    const ScreenGrabber::Result with = grabber.grab(QString(), true);
    QVERIFY2(!with.image.isNull(), qPrintable(with.error));
    const ScreenGrabber::Result without = grabber.grab(QString(), false);
    QVERIFY2(!without.image.isNull(), qPrintable(without.error));

    // The root window holds no pointer; only the drawn cursor tells the two
    // apart, and it lies around the pointer's position.
    const QRect cursor = differingArea(with.image, without.image);
    QVERIFY2(!cursor.isEmpty(), "no pointer was drawn");
    QVERIFY2(QRect(position - QPoint(32, 32), QSize(64, 64)).contains(cursor),
             qPrintable(QStringLiteral("cursor drawn at %1,%2 %3x%4")
                            .arg(cursor.x())
                            .arg(cursor.y())
                            .arg(cursor.width())
                            .arg(cursor.height())));
    QVERIFY(cursor.adjusted(-2, -2, 2, 2).contains(position));

    // What the pointer covered comes with the grab, for reading the text
    // under it: put back, the screen is whole again. It is the pointer's
    // rectangle only, not a second copy of the screen.
    QVERIFY(without.underPointer.isEmpty());
    QCOMPARE(with.underPointer.restoredOnto(with.image), without.image);
    const QRect kept(with.underPointer.topLeft, with.underPointer.pixels.size());
    QVERIFY2(kept.contains(cursor) && QRect(position - QPoint(64, 64), QSize(128, 128)).contains(kept),
             qPrintable(QStringLiteral("kept %1,%2 %3x%4").arg(kept.x()).arg(kept.y()).arg(kept.width()).arg(kept.height())));
}

// A second monitor is made on the running server (RandR 1.5 monitors need
// no output), so the grab has to find a rectangle away from the origin.
void TestScreenCapture::namedMonitorTakesItsRectangle()
{
    VELMORAX_REQUIRE_X11();
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> connection(
        xcb_connect(nullptr, &screenNumber), xcb_disconnect);
    xcb_connection_t *c = connection.get();
    QCOMPARE(xcb_connection_has_error(c), 0);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QByteArray name = "VELMORAX-TEST-" + QByteArray::number(QCoreApplication::applicationPid());
    std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr), std::free);
    QVERIFY(atom);
    // An odd width: rows that do not end on a whole group of pixels.
    const QRect rect(800, 100, 643, 480);
    xcb_randr_monitor_info_t monitor{};
    monitor.name = atom->atom;
    monitor.x = int16_t(rect.x());
    monitor.y = int16_t(rect.y());
    monitor.width = uint16_t(rect.width());
    monitor.height = uint16_t(rect.height());
    monitor.width_in_millimeters = 170;
    monitor.height_in_millimeters = 127;
    std::unique_ptr<xcb_randr_query_version_reply_t, void (*)(void *)> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr), std::free);
    if (!version || (version->major_version == 1 && version->minor_version < 5))
        QSKIP("this X server has no RandR 1.5 monitors");
    std::unique_ptr<xcb_generic_error_t, void (*)(void *)> setError(
        xcb_request_check(c, xcb_randr_set_monitor_checked(c, screen->root, &monitor)), std::free);
    QVERIFY2(!setError, "the X server refused the test monitor");
    const auto removeMonitor = qScopeGuard([&] {
        std::free(xcb_request_check(c, xcb_randr_delete_monitor_checked(c, screen->root, atom->atom)));
    });
    // Measured: Xvfb 21 accepts a new monitor without an error and then, in
    // about every other run, does not list it (asking again does not help);
    // the case is skipped then rather than failed.
    auto isListed = [&] {
        std::unique_ptr<xcb_randr_get_monitors_reply_t, void (*)(void *)> monitors(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr), std::free);
        if (!monitors)
            return false;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            if (it.data->name == atom->atom)
                return true;
        }
        return false;
    };
    if (!isListed())
        QSKIP("the X server did not list the test monitor");

    XcbScreenGrabber grabber;
    QCOMPARE(grabber.screenArea(QString::fromLatin1(name)).rect, rect);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));
    const ScreenGrabber::Result result = grabber.grab(QString::fromLatin1(name), true);
    QVERIFY2(!result.image.isNull(), qPrintable(result.error));
    QCOMPARE(result.image.size(), rect.size());
    QVERIFY(differingArea(result.image, m_desktop.copy(rect)).isEmpty());
    QCOMPARE(firstTranslucent(result.image), QPoint(-1, -1));

    // The pointer inside the monitor is drawn relative to its corner.
    const QPoint inside = rect.topLeft() + QPoint(200, 150);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y())}));
    const ScreenGrabber::Result withPointer = grabber.grab(QString::fromLatin1(name), true);
    const QRect cursor = differingArea(withPointer.image, m_desktop.copy(rect));
    QVERIFY(!cursor.isEmpty());
    QVERIFY(cursor.adjusted(-2, -2, 2, 2).contains(QPoint(200, 150)));
    // So is what it covered.
    QVERIFY(differingArea(withPointer.underPointer.restoredOnto(withPointer.image), m_desktop.copy(rect)).isEmpty());
}

void TestScreenCapture::unreachableServerIsAnError()
{
    XcbScreenGrabber grabber(QByteArrayLiteral(":9876"));
    const ScreenGrabber::Result result = grabber.grab(QString(), true);
    QVERIFY(result.image.isNull());
    QCOMPARE(result.error, QStringLiteral("The X display :9876 cannot be reached."));
}

QFuture<SystemScreenshotTool::Result> TestScreenCapture::startPick(SystemScreenshotTool::Selection selection,
                                                                   const QString &path)
{
    return QtConcurrent::run([selection, path] {
        MaimScreenshotTool tool;
        return tool.run(selection, QRect(), path);
    });
}

void TestScreenCapture::areaDragGivesItsSize()
{
    VELMORAX_REQUIRE_X11();
    const QString path = m_dir.filePath(QStringLiteral("area.png"));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")}));
    QFuture<SystemScreenshotTool::Result> pick = startPick(SystemScreenshotTool::Selection::area, path);
    const auto leftover = qScopeGuard([&pick] { cancelLeftoverPick(pick); });
    QTRY_VERIFY(selectionIsWaiting());
    // slop reads a press and release without motion in between as a click
    // (a window pick), so the drag moves in steps with pauses.
    QVERIFY(xdotool(QStringLiteral("mousedown 1 sleep 0.1 mousemove 200 180 sleep 0.1 mousemove 300 250 sleep 0.1 "
                                   "mouseup 1")
                        .split(u' ')));
    QTRY_VERIFY(pick.isFinished());

    const SystemScreenshotTool::Result result = pick.result();
    QCOMPARE(result.outcome, SystemScreenshotTool::Result::Outcome::exited);
    QCOMPARE(result.exitCode, 0);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size(), QSize(201, 151));
    const QImage picked = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picked, m_desktop.copy(100, 100, 201, 151));
}

void TestScreenCapture::escapeCancelsWithoutFile()
{
    VELMORAX_REQUIRE_X11();
    const QString path = m_dir.filePath(QStringLiteral("cancelled.png"));
    QFuture<SystemScreenshotTool::Result> pick = startPick(SystemScreenshotTool::Selection::area, path);
    const auto leftover = qScopeGuard([&pick] { cancelLeftoverPick(pick); });
    QTRY_VERIFY(selectionIsWaiting());
    // slop takes the keyboard just after the pointer; an Escape that comes
    // before it is lost, so it is pressed again until the pick ends.
    for (int attempt = 0; attempt < 30 && !pick.isFinished(); ++attempt) {
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTest::qWait(500);
    }
    QVERIFY(pick.isFinished());

    const SystemScreenshotTool::Result result = pick.result();
    QCOMPARE(result.outcome, SystemScreenshotTool::Result::Outcome::exited);
    QVERIFY(result.exitCode != 0);
    QVERIFY(!QFile::exists(path));
}

void TestScreenCapture::screenSelectionTakesTheRectangle()
{
    VELMORAX_REQUIRE_X11();
    const QString path = m_dir.filePath(QStringLiteral("screen.png"));
    MaimScreenshotTool tool;
    const QRect rect(40, 30, 320, 200);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")}));
    const SystemScreenshotTool::Result result = tool.run(SystemScreenshotTool::Selection::screen, rect, path);
    QCOMPARE(result.outcome, SystemScreenshotTool::Result::Outcome::exited);
    QCOMPARE(result.exitCode, 0);
    const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), rect.size());
    // -u: the tool's pictures carry no pointer, whatever lies under it.
    QCOMPARE(shot, m_desktop.copy(rect));
}

QTEST_MAIN(TestScreenCapture)
#include "tst_screencapture.moc"
