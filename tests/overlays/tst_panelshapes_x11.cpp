// Every rounded floating panel and the pin window on a real X server, with
// and without a compositing manager. Without one, the window is cut to its
// outline: the shape read back from the server leaves the outline's corners
// out and holds its middle. With one (a fake watch, then the real xcompmgr
// followed by the real watch), the window has no shape and keeps its
// translucent 32-bit visual. The cut follows the compositor as it comes and
// goes.
#include "PanelKinds.h"

#include "support/FakeCompositorWatch.h"
#include "support/RootPicture.h"
#include "support/TestSupport.h"
#include "support/X11Desktop.h"

#include "canvas/OverlayPanel.h"
#include "canvas/PanelCutout.h"
#include "platform/X11CompositorWatch.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScreen>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace panelkinds;

namespace {

// Whether the test display is without a compositing manager: one a test
// before stopped may still be leaving it (a busy X server sees its
// selection go a while later).
bool noCompositor()
{
    return QTest::qWaitFor([] { return !X11CompositorWatch().isActive(); }, VELMORAX_TEST_WAIT_MS);
}

// The window's bounding shape as the server has it, or nothing when the
// window is not shaped.
std::optional<QRegion> boundingShape(WId window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    auto *extents = xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, xcb_window_t(window)), nullptr);
    const bool shaped = extents && extents->bounding_shaped;
    std::free(extents);
    if (!shaped)
        return std::nullopt;
    auto *reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window), XCB_SHAPE_SK_BOUNDING), nullptr);
    QRegion region;
    if (reply) {
        const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
    std::free(reply);
    return region;
}

int depth(WId window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    auto *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr);
    const int result = geometry ? geometry->depth : 0;
    std::free(geometry);
    xcb_disconnect(c);
    return result;
}

PanelCutout *cutoutOf(QWidget *window)
{
    return PanelCutout::of(window);
}

// Whether two regions cover the same pixels. QRegion's == compares the
// rectangles a region is kept as, and the same pixels come back from the
// server in fewer, merged rectangles than a region made from a bitmap holds
// (with the card's button column shown, 58 against 338).
bool samePixels(const QRegion &a, const QRegion &b)
{
    return a.xored(b).isEmpty();
}

// Waits until the panel's outline stands still (notch panels open animated,
// on the scheduler's turn) and is on the server.
QPainterPath settledOutline(Fixture &f, QWidget *window)
{
    PanelCutout *cutout = cutoutOf(window);
    QPainterPath last;
    for (int i = 0; i < 40; ++i) {
        f.scheduler.runNextTurn();
        QTest::qWait(50);
        const QPainterPath now = cutout->appliedOutline();
        if (!now.isEmpty() && now == last)
            break;
        last = now;
    }
    QApplication::sync();
    return cutout->appliedOutline();
}

// Corners of the outline's bounding box lie outside the shape, its middle
// inside; nothing of the shape lies outside the outline's box.
void verifyCut(QWidget *window, const QPainterPath &outline, const QRegion &shape)
{
    QVERIFY2(!outline.isEmpty(), "no outline");
    const QRect box = outline.boundingRect().toAlignedRect();
    QVERIFY2(!shape.isEmpty(), "an empty shape");
    QVERIFY(QRegion(box.adjusted(-1, -1, 1, 1)).contains(shape.boundingRect()));
    for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        QVERIFY2(!shape.contains(corner), qPrintable(QStringLiteral("corner %1,%2 of %3 is drawn")
                                                          .arg(corner.x())
                                                          .arg(corner.y())
                                                          .arg(window->windowTitle())));
    QVERIFY(shape.contains(outline.boundingRect().center().toPoint()));
}

// A window of sharp black text on white under the panels, which can drop
// its text: a panel's pixels taken over both show what it lets through.
class TextBackdrop : public QWidget
{
public:
    TextBackdrop()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
    {
        setGeometry(0, 0, 1440, 900);
    }

    void showText(bool shown)
    {
        m_text = shown;
        repaint();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!m_text)
            return;
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString line = QStringLiteral("Copied and saved to /home/user/Pictures/Velmorax-area.png ").repeated(4);
        for (int y = 14; y < height(); y += 16)
            painter.drawText(2 - (y / 16 % 7) * 9, y, line);
    }

private:
    bool m_text = true;
};

// What the screen shows in `area` (global coordinates), composited.
QImage screenPixels(const QRect &area)
{
    QApplication::sync();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of `outline` (window coordinates, in a window of `size`) at
// least `inset` pixels in from its edge, where neither antialiasing nor the
// shadows around it reach.
QList<QPoint> innerPixels(const QPainterPath &outline, const QSize &size, int inset)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.fillPath(outline, Qt::white);
    }
    const auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size.width() && y < size.height() && mask.constScanLine(y)[x] == 255;
    };
    QList<QPoint> points;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (in(x, y) && in(x - inset, y) && in(x + inset, y) && in(x, y - inset) && in(x, y + inset))
                points.append(QPoint(x, y));
        }
    }
    return points;
}

bool pointAt(QPoint global)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                          QString::number(global.y())})
        == 0;
}

} // namespace

class PanelShapesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { VELMORAX_REQUIRE_X11(); }

    void cutWithoutCompositor_data() { addPanelRows(true); }

    void cutWithoutCompositor()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        FakeCompositorWatch compositor(false);
        Fixture f(&compositor, notch);
        QWidget *window = make(f).window;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPainterPath outline = settledOutline(f, window);
        const std::optional<QRegion> shape = boundingShape(window->winId());
        QVERIFY2(shape, "the window is not shaped");
        verifyCut(window, outline, *shape);
        QVERIFY(!PanelCutout::shadowsPainted(window));

        // A compositor starts: the whole window again, translucent, shadows back.
        compositor.setActive(true);
        QApplication::sync();
        QVERIFY(!boundingShape(window->winId()));
        QCOMPARE(depth(window->winId()), 32);
        QVERIFY(PanelCutout::shadowsPainted(window));

        // It stops: cut again.
        compositor.setActive(false);
        QApplication::sync();
        const std::optional<QRegion> again = boundingShape(window->winId());
        QVERIFY(again);
        verifyCut(window, cutoutOf(window)->appliedOutline(), *again);
    }

    // The shape is the outline as it stands once the content has been laid
    // out, on show and after a change of size: never one taken before the
    // layouts ran and left there.
    void shapeFollowsEverySizeChange_data() { addPanelRows(true); }

    void shapeFollowsEverySizeChange()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        FakeCompositorWatch compositor(false);
        Fixture f(&compositor, notch);
        QWidget *window = make(f).window;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        PanelCutout *cutout = cutoutOf(window);
        const auto onServer = [&] { return boundingShape(window->winId()).value_or(QRegion()); };
        const auto outline = [&] { return PanelCutout::regionOf(cutout->outline(), window->size()); };
        const auto describe = [&] {
            return QStringLiteral("the server's shape %1 (%2 rectangles), the outline %3 (%4)")
                .arg(QDebug::toString(onServer().boundingRect()))
                .arg(onServer().rectCount())
                .arg(QDebug::toString(outline().boundingRect()))
                .arg(outline().rectCount())
                .toUtf8();
        };
        settledOutline(f, window);
        QTRY_VERIFY2(!outline().isEmpty() && samePixels(onServer(), outline()), describe().constData());

        window->resize(window->size() + QSize(40, 24));
        QTRY_VERIFY2(samePixels(onServer(), outline()), describe().constData());
        QVERIFY(!outline().isEmpty());
    }

    // Without a compositing manager a notch panel grows out of nothing: from
    // the moment its window is mapped and all through its opening, the
    // screen around the drawn shell (beside its shoulders and in the room
    // left below it for the shadows) shows what lay there before, never the
    // window's black. Read from the server many times as the panel opens.
    void notchPanelsOpenWithoutABlackWindow_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::newRow("shelf") << Maker(shelf);
        QTest::newRow("history in the notch") << Maker(history);
        QTest::newRow("quick preview in the notch") << Maker(quickPreview);
    }

    void notchPanelsOpenWithoutABlackWindow()
    {
        QFETCH(Maker, make);
        if (!noCompositor())
            QSKIP("a compositing manager runs on the test display");
        X11CompositorWatch watch;
        X11Desktop desktop;
        QVERIFY(desktop.connected());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QImage wallpaper(screen.size(), QImage::Format_RGB32);
        wallpaper.fill(QColor(0x3C, 0x8C, 0x5A));
        QString error;
        QVERIFY2(testsupport::showOnRootWindow(wallpaper, &error), qPrintable(error));
        // The desktop goes back to the server's black for the suites after.
        const auto plain = qScopeGuard([size = wallpaper.size()] {
            QImage black(size, QImage::Format_RGB32);
            black.fill(Qt::black);
            testsupport::showOnRootWindow(black);
        });
        const QRect top(screen.topLeft(), QSize(screen.width(), std::min(screen.height(), 400)));
        const QImage before = desktop.rootPixels(top);
        QVERIFY(!before.isNull());

        Fixture f(&watch, true);
        QWidget *window = make(f).window;
        QVERIFY(window);
        // Every frame from the map on: the scheduler's turn opens it, its
        // animation runs on the clock.
        QList<std::pair<QRect, QImage>> frames;
        const auto take = [&] {
            QApplication::sync();
            const QRect rect = window->geometry();
            frames.append({rect, desktop.rootPixels(rect)});
        };
        take();
        for (int i = 0; i < 60; ++i) {
            f.scheduler.runNextTurn();
            QTest::qWait(i < 40 ? 10 : 25);
            take();
        }
        settledOutline(f, window);
        const QPainterPath outline = cutoutOf(window)->outline();
        QVERIFY(!outline.isEmpty());
        // The open shell, and two pixels more for its antialiased edge.
        QPainterPathStroker edge;
        edge.setWidth(4);
        const QPainterPath drawn = outline.united(edge.createStroke(outline));

        // Another window may change meanwhile (one losing the keyboard to
        // the panel): only black where there was none counts.
        const auto dark = [](const QColor &c) { return std::max({c.red(), c.green(), c.blue()}) < 24; };
        QStringList changed;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const auto &[rect, image] = frames.at(i);
            QVERIFY(top.contains(rect));
            if (image.isNull())
                continue;
            int black = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (!drawn.contains(QPointF(x + 0.5, y + 0.5)) && dark(image.pixelColor(x, y))
                        && !dark(before.pixelColor(rect.x() - top.x() + x, rect.y() - top.y() + y)))
                        ++black;
                }
            }
            if (black > 0)
                changed << QStringLiteral("frame %1: %2 pixels turned black outside the shell").arg(i).arg(black);
        }
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join("\n")));
    }

    // The real watch follows a real compositing manager starting and
    // stopping, and the panels with it.
    void followsRealCompositor()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            QSKIP("needs xcompmgr (scripts/install-deps)");
        QVERIFY2(noCompositor(), "a compositing manager already runs on the test display");
        X11CompositorWatch watch;
        Fixture f(&watch, false);
        QWidget *window = badge(f).window;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(boundingShape(window->winId()));

        QProcess xcompmgr;
        xcompmgr.start(QStringLiteral("xcompmgr"), {});
        QVERIFY(xcompmgr.waitForStarted());
        const auto stop = qScopeGuard([&] {
            xcompmgr.terminate();
            xcompmgr.waitForFinished(VELMORAX_TEST_WAIT_MS);
        });
        QTRY_VERIFY_WITH_TIMEOUT(watch.isActive(), 30000);
        QApplication::sync();
        QVERIFY(!boundingShape(window->winId()));
        QCOMPARE(depth(window->winId()), 32);

        xcompmgr.terminate();
        QVERIFY(xcompmgr.waitForFinished(VELMORAX_TEST_WAIT_MS));
        QTRY_VERIFY_WITH_TIMEOUT(!watch.isActive(), 30000);
        QApplication::sync();
        const std::optional<QRegion> shape = boundingShape(window->winId());
        QVERIFY(shape);
        verifyCut(window, cutoutOf(window)->appliedOutline(), *shape);
    }

    // A watch not yet started (the program starts it after its first
    // window) asks once when a panel is built before that, and follows the
    // compositor from then on.
    void panelBuiltBeforeTheWatchStarted_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("compositor running") << true;
        QTest::newRow("no compositor") << false;
    }

    void panelBuiltBeforeTheWatchStarted()
    {
        QFETCH(bool, compositing);
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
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
            // Told by a watch of its own, so `watch` is still unasked.
            QTRY_VERIFY_WITH_TIMEOUT(X11CompositorWatch().isActive(), 30000);
        }
        QVERIFY(!watch.isStarted());

        Fixture f(&watch, false);
        QWidget *window = badge(f).window;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(watch.isStarted());
        QCOMPARE(watch.isActive(), compositing);
        QCOMPARE(!boundingShape(window->winId()), compositing);
        QCOMPARE(PanelCutout::shadowsPainted(window), compositing);

        // From then on it follows: the compositor goes (or comes).
        if (compositing) {
            xcompmgr.terminate();
            QVERIFY(xcompmgr.waitForFinished(VELMORAX_TEST_WAIT_MS));
        } else {
            xcompmgr.start(QStringLiteral("xcompmgr"), {});
            QVERIFY(xcompmgr.waitForStarted());
        }
        QTRY_COMPARE_WITH_TIMEOUT(watch.isActive(), !compositing, 30000);
        QApplication::sync();
        QCOMPARE(!boundingShape(window->winId()), !compositing);
    }

    // Under a compositing manager that does not blur (xcompmgr), a panel
    // over sharp black text on white shows none of it: inside its outline
    // the screen is the same with the text behind and without. (The panels
    // cannot read the windows behind them to blur them, so their material
    // is opaque.)
    void materialHidesTheTextBehindUnderACompositor_data() { addPanelRows(true); }

    void materialHidesTheTextBehindUnderACompositor()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            QSKIP("needs xcompmgr (scripts/install-deps)");
        QVERIFY2(noCompositor(), "a compositing manager already runs on the test display");
        X11CompositorWatch watch;
        QProcess xcompmgr;
        xcompmgr.start(QStringLiteral("xcompmgr"), {});
        QVERIFY(xcompmgr.waitForStarted());
        const auto stop = qScopeGuard([&] {
            xcompmgr.terminate();
            xcompmgr.waitForFinished(VELMORAX_TEST_WAIT_MS);
        });
        QTRY_VERIFY_WITH_TIMEOUT(watch.isActive(), 30000);
        // The pointer starts away from every panel; a text caret (the
        // history's search field) stays on instead of blinking between
        // the two pictures.
        QVERIFY(pointAt(QPoint(1800, 1000)));
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });

        TextBackdrop backdrop;
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        Fixture f(&watch, notch);
        const Shown shown = make(f);
        QVERIFY(shown.window);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window));
        backdrop.lower();
        // Opened (a notch panel on the scheduler's turns), faded in, and with
        // the controls that come under the pointer.
        for (int i = 0; i < 10; ++i) {
            f.scheduler.runNextTurn();
            QTest::qWait(50);
        }
        if (shown.hoverFirst)
            QVERIFY(pointAt(shown.hoverFirst->mapToGlobal(shown.hoverFirst->rect().center())));
        if (auto *panel = qobject_cast<OverlayPanel *>(shown.window))
            QTRY_COMPARE(panel->alpha(), 1.0);
        QTest::qWait(500);
        const QPainterPath outline = cutoutOf(shown.window)->outline();

        const QRect area = shown.window->geometry();
        const QList<QPoint> inside = innerPixels(outline, area.size(), 3);
        QVERIFY(inside.size() > 100);
        const QImage withText = screenPixels(area);
        backdrop.showText(false);
        QTest::qWait(300);
        const QImage plain = screenPixels(area);
        int shownThrough = 0;
        for (const QPoint &point : inside) {
            const QRgb a = withText.pixel(point);
            const QRgb b = plain.pixel(point);
            const int difference =
                std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            shownThrough += difference > 4 ? 1 : 0;
        }
        if (shownThrough > 0) {
            const QString folder = qEnvironmentVariable("VELMORAX_SHOTS", QDir::tempPath());
            const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
            withText.save(folder + QStringLiteral("/material-%1-text.png").arg(name));
            plain.save(folder + QStringLiteral("/material-%1-plain.png").arg(name));
        }
        QVERIFY2(shownThrough == 0, qPrintable(QStringLiteral("%1 of %2 pixels inside the panel show the text behind it")
                                                   .arg(shownThrough)
                                                   .arg(inside.size())));
    }

    // Under a compositor the window is not cut: what lies in its clear room
    // around the panel shows. Shadows that reach past the window's edge would
    // end there in a straight line, a grey square around the rounded panel;
    // the window's edge beside the panel shows only what lies behind.
    void nothingDrawnAtTheWindowEdgeUnderACompositor_data() { addPanelRows(false); }

    void nothingDrawnAtTheWindowEdgeUnderACompositor()
    {
        QFETCH(Maker, make);
        QFETCH(bool, notch);
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            QSKIP("needs xcompmgr (scripts/install-deps)");
        QVERIFY2(noCompositor(), "a compositing manager already runs on the test display");
        X11CompositorWatch watch;
        QProcess xcompmgr;
        xcompmgr.start(QStringLiteral("xcompmgr"), {});
        QVERIFY(xcompmgr.waitForStarted());
        const auto stop = qScopeGuard([&] {
            xcompmgr.terminate();
            xcompmgr.waitForFinished(VELMORAX_TEST_WAIT_MS);
        });
        QTRY_VERIFY_WITH_TIMEOUT(watch.isActive(), 30000);
        QVERIFY(pointAt(QPoint(1800, 1000)));

        TextBackdrop backdrop;
        backdrop.showText(false);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        Fixture f(&watch, notch);
        const Shown shown = make(f);
        QVERIFY(shown.window);
        QVERIFY(QTest::qWaitForWindowExposed(shown.window));
        backdrop.lower();
        for (int i = 0; i < 10; ++i) {
            f.scheduler.runNextTurn();
            QTest::qWait(50);
        }
        if (auto *panel = qobject_cast<OverlayPanel *>(shown.window))
            QTRY_COMPARE(panel->alpha(), 1.0);
        QTest::qWait(500);
        QVERIFY(!cutoutOf(shown.window)->isCut());

        // The panel's outline and its antialiased fringe may touch the edge.
        const QPainterPath outline = cutoutOf(shown.window)->outline();
        QPainterPathStroker fringe;
        fringe.setWidth(4);
        const QPainterPath panel = outline.united(fringe.createStroke(outline));
        const QRect area = shown.window->geometry();
        const QImage pixels = screenPixels(area);
        QStringList drawn;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                const bool edge = x == 0 || y == 0 || x == area.width() - 1 || y == area.height() - 1;
                if (!edge || panel.contains(QPointF(x + 0.5, y + 0.5)))
                    continue;
                const QRgb p = pixels.pixel(x, y);
                if (std::min({qRed(p), qGreen(p), qBlue(p)}) < 250 && drawn.size() < 5)
                    drawn << QStringLiteral("%1,%2 #%3").arg(x).arg(y).arg(p & 0xffffffu, 6, 16, QLatin1Char('0'));
            }
        }
        if (!drawn.isEmpty()) {
            const QString folder = qEnvironmentVariable("VELMORAX_SHOTS", QDir::tempPath());
            const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
            pixels.save(folder + QStringLiteral("/window-edge-%1.png").arg(name));
        }
        QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("drawn at the window's edge beside the panel: ")
                                             + drawn.join(QStringLiteral(", "))));
    }

    void screenNumber_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<int>("screen");
        QTest::newRow("plain") << QByteArray(":0") << 0;
        QTest::newRow("second screen") << QByteArray(":3.1") << 1;
        QTest::newRow("host") << QByteArray("localhost:10.2") << 2;
        QTest::newRow("unset") << QByteArray() << 0;
    }

    void screenNumber()
    {
        QFETCH(QByteArray, display);
        QFETCH(int, screen);
        QCOMPARE(X11CompositorWatch::screenNumber(display), screen);
    }
};

QTEST_MAIN(PanelShapesTest)
#include "tst_panelshapes_x11.moc"
