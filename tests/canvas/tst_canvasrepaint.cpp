// The canvas repaints only what a change touches. These tests drive real
// pointer events through the offscreen platform, let the canvas's own
// update requests paint, read the window's backing store and compare it
// with a repaint of the whole window: a dirty area that misses anything an
// element, its shadow, its selection or a gesture's preview painted shows as
// stale pixels or trails.
#include "canvas/CanvasGeometry.h"
#include "canvas/DeviceFramePreview.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "canvas/ScreenshotComposer.h"
#include "model/BackdropPreset.h"
#include "model/DeviceFrameStyle.h"
#include "model/EditorState.h"
#include "render/ImageProcessing.h"

#include "support/FakeCaptureImageSource.h"
#include "support/TestSupport.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>

Q_DECLARE_METATYPE(AnnotationTool)
Q_DECLARE_METATYPE(DeviceFrameStyle)

namespace {

enum class Step {
    move,    // drag the element by its body (a magnifier by its pop-out)
    resize,  // click it, then drag its bottom-right handle
    draw,    // drag out a new element with the tool
    remove,  // select it, then take it out of the list
    restyle, // select it, then double its strength
    raise,   // put it in front of everything
};

// A capture with detail everywhere: a stale pixel differs from a fresh one.
Picture textured(const QSize &size = QSize(1280, 800))
{
    const QImage desktop(testsupport::sharedFixture(QStringLiteral("desktop-2880x1800.png")));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (!desktop.isNull()) {
        image = desktop.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Fine diagonal stripes over it (and alone without the fixture).
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((x + y) % 7 == 0)
                line[x] = qRgb((x * 3) % 256, (y * 5) % 256, ((x + y) * 2) % 256);
            else if (desktop.isNull())
                line[x] = qRgb(x % 256, y % 256, (x * y) % 256);
        }
    }
    return Picture(image);
}

// The canvas inside a window that paints its own background, as the
// composer holds it.
struct Window
{
    explicit Window(const Picture &capture, const QSize &size = QSize(640, 400))
        : source(capture)
        , canvas(&state, &source, &frame)
    {
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, QColor(0x1A, 0x1C, 0x20));
        frame.setPalette(palette);
        frame.resize(size);
        canvas.setGeometry(QRect(QPoint(0, 0), size));
        canvas.installEventFilter(&paints);
        frame.show();
    }

    // Paints what the canvas asked for and returns the window's pixels as
    // they are on screen.
    QImage shown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        return frame.screen()->grabWindow(frame.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // The same after a repaint of the whole window.
    QImage repainted()
    {
        frame.repaint();
        return shown();
    }

    void press(QPointF p) { QTest::mousePress(&canvas, Qt::LeftButton, {}, p.toPoint()); }
    void move(QPointF p) { QTest::mouseMove(&canvas, p.toPoint()); }
    void release(QPointF p) { QTest::mouseRelease(&canvas, Qt::LeftButton, {}, p.toPoint()); }

    struct PaintLog : QObject
    {
        int partial = 0;
        QRegion last;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                const auto *paint = static_cast<QPaintEvent *>(event);
                const QWidget *widget = static_cast<QWidget *>(watched);
                partial += !(QRegion(widget->rect()) - paint->region()).isEmpty();
                last = paint->region();
            }
            return false;
        }
    };

    QWidget frame;
    EditorState state{nullptr};
    FakeCaptureImageSource source;
    ScreenshotAnnotationCanvas canvas;
    PaintLog paints;
};

// Empty when equal within one step per channel; else where they first differ.
QString difference(const QImage &got, const QImage &want)
{
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2, want %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    int count = 0;
    QString first;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y);
            const QRgb b = want.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (d > 1 && count++ == 0)
                first = QStringLiteral("(%1, %2): %3 instead of %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16);
        }
    }
    return count == 0 ? QString() : QStringLiteral("%1 pixels differ, first at %2").arg(count).arg(first);
}

} // namespace

class CanvasRepaintTest : public QObject
{
    Q_OBJECT

private slots:
    void partialRepaintsMatchAWholeRepaint_data();
    void partialRepaintsMatchAWholeRepaint();
    void insideTheComposer_data();
    void insideTheComposer();
    void resizeEndsOnTheFullFilter_data();
    void resizeEndsOnTheFullFilter();
    void resizeRepaintsTheEdgesOnly_data();
    void resizeRepaintsTheEdgesOnly();
};

void CanvasRepaintTest::partialRepaintsMatchAWholeRepaint_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("strength");
    QTest::addColumn<QRectF>("popout");  // null: none
    QTest::addColumn<int>("step");
    QTest::addColumn<qreal>("zoom");

    const QRectF small(0.12, 0.18, 0.16, 0.12);
    const QRectF none;
    const int move = int(Step::move);
    QTest::newRow("arrow moved") << AnnotationTool::arrow << small << 9.0 << none << move << 1.0;
    QTest::newRow("arrow resized by its head") << AnnotationTool::arrow << small << 9.0 << none << int(Step::resize)
                                              << 1.0;
    QTest::newRow("thick rectangle resized") << AnnotationTool::rectangle << small << 14.0 << none
                                             << int(Step::resize) << 1.0;
    QTest::newRow("filled rectangle moved") << AnnotationTool::filledRectangle << small << 40.0 << none << move
                                            << 1.0;
    QTest::newRow("ellipse moved") << AnnotationTool::ellipse << small << 12.0 << none << move << 1.0;
    QTest::newRow("line moved") << AnnotationTool::line << small << 10.0 << none << move << 1.0;
    QTest::newRow("highlighter moved") << AnnotationTool::highlighter << small << 60.0 << none << move << 1.0;
    QTest::newRow("text badge moved") << AnnotationTool::text << QRectF(0.12, 0.18, 0.05, 0.05) << 100.0 << none
                                      << move << 1.0;
    QTest::newRow("counter moved") << AnnotationTool::counter << QRectF(0.12, 0.18, 0.04, 0.04) << 60.0 << none
                                   << move << 1.0;
    QTest::newRow("cursor stamp and its shadow moved") << AnnotationTool::cursorStamp << QRectF(0.12, 0.18, 0.04, 0.05)
                                                       << 10.0 << none << move << 1.0;
    QTest::newRow("soft blur moved") << AnnotationTool::blur << small << 20.0 << none << move << 1.0;
    QTest::newRow("soft blur resized") << AnnotationTool::blur << small << 20.0 << none << int(Step::resize) << 1.0;
    QTest::newRow("pixelation moved") << AnnotationTool::pixelate << small << 18.0 << none << move << 1.0;
    QTest::newRow("pixelation resized") << AnnotationTool::pixelate << small << 18.0 << none << int(Step::resize)
                                        << 1.0;
    QTest::newRow("smart redaction moved") << AnnotationTool::smartRedact << small << 18.0 << none << move << 1.0;
    QTest::newRow("smart redaction resized") << AnnotationTool::smartRedact << small << 18.0 << none
                                             << int(Step::resize) << 1.0;
    QTest::newRow("magnifier pop-out and its shadows moved")
        << AnnotationTool::magnify << QRectF(0.05, 0.55, 0.1, 0.1) << 2.0 << QRectF(0.12, 0.18, 0.2, 0.2) << move
        << 1.0;
    QTest::newRow("magnifier pop-out resized") << AnnotationTool::magnify << QRectF(0.05, 0.55, 0.1, 0.1) << 2.0
                                               << QRectF(0.12, 0.18, 0.2, 0.2) << int(Step::resize) << 1.0;
    QTest::newRow("spotlight moved") << AnnotationTool::spotlight << small << 50.0 << none << move << 1.0;
    QTest::newRow("blur removed") << AnnotationTool::blur << small << 20.0 << none << int(Step::remove) << 1.0;
    QTest::newRow("soft blur strengthened") << AnnotationTool::blur << small << 12.0 << none << int(Step::restyle)
                                            << 1.0;
    QTest::newRow("text badge enlarged") << AnnotationTool::text << QRectF(0.12, 0.18, 0.05, 0.05) << 60.0 << none
                                         << int(Step::restyle) << 1.0;
    QTest::newRow("magnifier placed by its zoom, zoom raised")
        << AnnotationTool::magnify << QRectF(0.12, 0.18, 0.1, 0.1) << 2.0 << none << int(Step::restyle) << 1.0;
    QTest::newRow("ellipse brought to the front") << AnnotationTool::ellipse << QRectF(0.4, 0.35, 0.2, 0.2) << 16.0
                                                  << none << int(Step::raise) << 1.0;
    QTest::newRow("arrow drawn") << AnnotationTool::arrow << none << 9.0 << none << int(Step::draw) << 1.0;
    QTest::newRow("blur drawn") << AnnotationTool::blur << none << 20.0 << none << int(Step::draw) << 1.0;
    QTest::newRow("magnifier drawn") << AnnotationTool::magnify << none << 2.0 << none << int(Step::draw) << 1.0;
    QTest::newRow("crop outline drawn") << AnnotationTool::crop << none << 0.0 << none << int(Step::draw) << 1.0;
    QTest::newRow("arrow moved, zoomed out in a rounded clip") << AnnotationTool::arrow << small << 9.0 << none
                                                               << move << 0.79;
    QTest::newRow("blur resized, zoomed in") << AnnotationTool::blur << QRectF(0.3, 0.3, 0.16, 0.12) << 20.0 << none
                                             << int(Step::resize) << 1.25;
    // A wide blur: its feathered edge reaches further in than the outline's.
    QTest::newRow("large wide blur resized, zoomed out in a rounded clip")
        << AnnotationTool::blur << QRectF(0.05, 0.05, 0.6, 0.62) << 30.0 << none << int(Step::resize) << 0.79;
}

void CanvasRepaintTest::partialRepaintsMatchAWholeRepaint()
{
    QFETCH(AnnotationTool, tool);
    QFETCH(QRectF, rect);
    QFETCH(double, strength);
    QFETCH(QRectF, popout);
    QFETCH(int, step);
    QFETCH(qreal, zoom);

    Window w(textured());
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    if (zoom != 1) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 640, 400), 28, 28);
        w.canvas.setClipPath(clip);
        w.canvas.setZoom(zoom);
    }
    // The element passes over a pixelation and under a blur and an arrow.
    QList<AnnotationElement> list{AnnotationElement(AnnotationTool::pixelate, QRectF(0.3, 0.25, 0.2, 0.3),
                                                    std::nullopt, 14)};
    std::optional<AnnotationElement> subject;
    if (!rect.isNull()) {
        subject.emplace(tool, rect, popout.isNull() ? std::nullopt : std::optional<QRectF>(popout), strength,
                        QStringLiteral("Release notes"));
        list << *subject;
    }
    list << AnnotationElement(AnnotationTool::blur, QRectF(0.45, 0.4, 0.2, 0.2), std::nullopt, 12)
         << AnnotationElement(AnnotationTool::arrow, QRectF(0.35, 0.45, 0.3, 0.25), std::nullopt, 6);
    w.state.setAnnotations(list);
    QVERIFY(difference(w.shown(), w.repainted()).isEmpty());
    w.paints.partial = 0;

    const auto widgetPoint = [&](const QPointF &canvasPoint) {
        return CanvasGeometry::widgetPoint(canvasPoint, QSizeF(w.canvas.size()), zoom);
    };
    const auto check = [&](const char *when) {
        const QImage partial = w.shown();
        const QString diff = difference(partial, w.repainted());
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(when), diff)));
    };
    const auto drag = [&](const QPointF &from, const QPointF &by) {
        w.press(widgetPoint(from));
        check("pressed");
        for (int i = 1; i <= 6; ++i) {
            w.move(widgetPoint(from + by * i / 6.0));
            check("moved");
        }
        w.release(widgetPoint(from + by));
        check("released");
    };

    const QRectF image = w.canvas.imageRect();
    const QRectF grab = subject ? CanvasGeometry::interactionRect(*subject, image) : QRectF();
    switch (Step(step)) {
    case Step::move:
        drag(grab.center(), QPointF(170, 90));
        break;
    case Step::resize:
        w.press(widgetPoint(grab.center()));
        w.release(widgetPoint(grab.center()));
        check("selected");
        drag(grab.bottomRight(), QPointF(150, 110));
        break;
    case Step::draw:
        w.state.setSelectedTool(tool);
        check("tool chosen");
        drag(QPointF(90, 80), QPointF(230, 140));
        break;
    case Step::remove: {
        w.press(widgetPoint(grab.center()));
        w.release(widgetPoint(grab.center()));
        check("selected");
        QList<AnnotationElement> rest = w.state.annotations();
        rest.removeAt(1);
        w.state.setAnnotations(rest);
        check("removed");
        break;
    }
    case Step::restyle:
        w.press(widgetPoint(grab.center()));
        w.release(widgetPoint(grab.center()));
        check("selected");
        w.state.updateAnnotationStrength(subject->id, strength * 2);
        check("restyled");
        break;
    case Step::raise: {
        QList<AnnotationElement> raised = w.state.annotations();
        raised.move(1, raised.size() - 1);
        w.state.setAnnotations(raised);
        check("raised");
        drag(grab.center(), QPointF(170, 90));
        break;
    }
    }
    // A change the whole widget does not need repaints only part of it
    // (the spotlight dims everything; a crop replaces the capture).
    if (tool != AnnotationTool::spotlight && tool != AnnotationTool::crop)
        QVERIFY(w.paints.partial > 0);
}

void CanvasRepaintTest::insideTheComposer_data()
{
    QTest::addColumn<DeviceFrameStyle>("frame");
    QTest::addColumn<bool>("backdrop");

    QTest::newRow("inset surface on a gradient") << DeviceFrameStyle::none << true;
    QTest::newRow("browser window on a gradient") << DeviceFrameStyle::browser << true;
}

// In the editor the canvas sits in the composer, cut by the surface's
// rounded corners, and the composer paints under whatever it repaints. The
// drags reach the capture's edges, where the canvas's clip is antialiased.
void CanvasRepaintTest::insideTheComposer()
{
    QFETCH(DeviceFrameStyle, frame);
    QFETCH(bool, backdrop);

    EditorState state(nullptr);
    FakeCaptureImageSource source(textured());
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *composer = new ScreenshotComposer(&state, &source, &host);
    layout->addWidget(composer);
    host.resize(900, 600);
    state.setCornerRadius(24);
    state.setSelectedDeviceFrame(frame);
    if (backdrop)
        state.setSelectedPreset(BackdropPreset::gradients().first());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    ScreenshotAnnotationCanvas *canvas = composer->canvas();
    state.setAnnotations({AnnotationElement(AnnotationTool::blur, QRectF(0.05, 0.1, 0.25, 0.2), std::nullopt, 16),
                          AnnotationElement(AnnotationTool::magnify, QRectF(0.6, 0.6, 0.1, 0.1), std::nullopt, 2),
                          AnnotationElement(AnnotationTool::arrow, QRectF(0.3, 0.4, 0.3, 0.3), std::nullopt, 8)});

    const auto shown = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        return host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto check = [&](const char *when) {
        const QImage partial = shown();
        host.repaint();
        const QString diff = difference(partial, shown());
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(when), diff)));
    };
    check("shown");
    const QRectF image = canvas->imageRect();
    // The blur, then the arrow, each dragged towards the bottom right and
    // past the capture's edge, then the magnifier's pop-out.
    for (int index : {0, 2, 1}) {
        const QRectF rect = CanvasGeometry::interactionRect(state.annotations().at(index), image);
        const QPointF from = rect.center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from.toPoint());
        for (int i = 1; i <= 5; ++i) {
            QTest::mouseMove(canvas, (from + QPointF(image.width() * 0.1, image.height() * 0.09) * i).toPoint());
            check("moved");
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, (from + QPointF(image.width(), image.height()) * 0.45).toPoint());
        check("released");
    }
}

void CanvasRepaintTest::resizeEndsOnTheFullFilter_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<double>("strength");
    QTest::addColumn<QRectF>("popout");  // null: none
    QTest::addColumn<bool>("exportPixels");

    QTest::newRow("blur patch") << AnnotationTool::blur << 16.0 << QRectF() << false;
    QTest::newRow("pixelation") << AnnotationTool::pixelate << 24.0 << QRectF() << true;
    QTest::newRow("smart redaction") << AnnotationTool::smartRedact << 18.0 << QRectF() << true;
    QTest::newRow("magnifier pop-out") << AnnotationTool::magnify << 2.0 << QRectF(0.2, 0.2, 0.2, 0.2) << false;
}

// A filtered patch on a capture four times the canvas's size, grown and
// shrunk by its corner handle with a repaint at every step, then let go: the
// window then shows exactly what a canvas made afresh shows for the same
// annotations, and a pixelation shows the export's pixels (the capture
// pixelated whole, then scaled to the canvas), not a cheaper stand-in made
// while it was dragged.
void CanvasRepaintTest::resizeEndsOnTheFullFilter()
{
    QFETCH(AnnotationTool, tool);
    QFETCH(double, strength);
    QFETCH(QRectF, popout);
    QFETCH(bool, exportPixels);

    const Picture capture = textured(QSize(2560, 1600));
    const auto annotations = [&](const AnnotationElement &subject) {
        return QList<AnnotationElement>{
            AnnotationElement(AnnotationTool::blur, QRectF(0.55, 0.5, 0.25, 0.3), std::nullopt, 12), subject,
            AnnotationElement(AnnotationTool::arrow, QRectF(0.6, 0.1, 0.3, 0.25), std::nullopt, 6)};
    };
    const AnnotationElement subject(tool, QRectF(0.1, 0.12, 0.25, 0.2),
                                    popout.isNull() ? std::nullopt : std::optional<QRectF>(popout), strength);
    Window w(capture);
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    w.state.setAnnotations(annotations(subject));
    w.shown();

    const QRectF image = w.canvas.imageRect();
    const QRectF grab = CanvasGeometry::interactionRect(subject, image);
    w.press(grab.center());
    w.release(grab.center());
    w.shown();
    w.press(grab.bottomRight());
    for (int i = 1; i <= 8; ++i) {
        // Out to twice the size and half way back.
        const qreal t = i <= 5 ? i / 5.0 : 1 - (i - 5) / 6.0;
        w.move(grab.bottomRight() + QPointF(grab.width(), grab.height()) * t);
        w.shown();
    }
    const QPointF end = grab.bottomRight() + QPointF(grab.width(), grab.height()) * 0.5;
    w.release(end);
    w.state.setSelectedAnnotationID(std::nullopt);
    const QImage after = w.shown();
    const AnnotationElement resized = w.state.annotations().at(1);
    const QRectF expected = tool == AnnotationTool::magnify ? popout : subject.rect;
    const QRectF got = tool == AnnotationTool::magnify ? *resized.popoutRect : resized.rect;
    QVERIFY2(got.width() > expected.width() * 1.3 && got.height() > expected.height() * 1.3,
             "the corner drag did not resize the element");

    Window fresh(capture);
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.frame));
    fresh.state.setAnnotations(annotations(resized));
    const QString diff = difference(after, fresh.shown());
    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("against a fresh canvas: ") + diff));

    if (exportPixels) {
        // The canvas shows the capture one pixel per point.
        QCOMPARE(w.canvas.imageRect(), QRectF(0, 0, 640, 400));
        const QImage exported = ImageProcessing::render(capture, w.state.annotations())
                                    .bitmap()
                                    .scaled(640, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32);
        // Inside the patch, away from the rounded corners and from where
        // the scaling reads the capture outside it.
        const QRect inside = CanvasGeometry::rectInImage(resized.rect, image).toAlignedRect().adjusted(10, 10, -10, -10);
        const QString within = difference(after.copy(inside), exported.copy(inside));
        QVERIFY2(within.isEmpty(), qPrintable(QStringLiteral("against the export: ") + within));
    }
}

void CanvasRepaintTest::resizeRepaintsTheEdgesOnly_data()
{
    QTest::addColumn<AnnotationTool>("tool");
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("handle");

    QTest::newRow("soft blur by its bottom-right corner") << AnnotationTool::blur << 16.0
                                                          << int(AnnotationResizeHandle::bottomRight);
    QTest::newRow("wide soft blur by its top-left corner") << AnnotationTool::blur << 24.0
                                                           << int(AnnotationResizeHandle::topLeft);
    QTest::newRow("pixelation by its bottom-left corner") << AnnotationTool::pixelate << 20.0
                                                          << int(AnnotationResizeHandle::bottomLeft);
    QTest::newRow("smart redaction by its top-right corner") << AnnotationTool::smartRedact << 20.0
                                                             << int(AnnotationResizeHandle::topRight);
}

// A large filtered patch, under an arrow and over a pixelation, resized by
// a corner: each step repaints a frame along the old and new edges, not the
// inside the patch keeps, and the window then shows what a whole repaint
// shows (whatever lies inside a patch is the same however far its edges
// reach).
void CanvasRepaintTest::resizeRepaintsTheEdgesOnly()
{
    QFETCH(AnnotationTool, tool);
    QFETCH(double, strength);
    QFETCH(int, handle);

    Window w(textured(QSize(2560, 1600)), QSize(1280, 800));
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    const AnnotationElement patch(tool, QRectF(0.1, 0.1, 0.75, 0.75), std::nullopt, strength);
    w.state.setAnnotations({AnnotationElement(AnnotationTool::pixelate, QRectF(0.2, 0.2, 0.3, 0.3), std::nullopt, 14),
                            patch,
                            AnnotationElement(AnnotationTool::arrow, QRectF(0.3, 0.3, 0.4, 0.3), std::nullopt, 6)});
    const QRectF image = w.canvas.imageRect();
    const QRectF rect = CanvasGeometry::rectInImage(patch.rect, image);
    // Selected by a click away from the arrow in front of it.
    w.press(rect.topLeft() + QPointF(30, 30));
    w.release(rect.topLeft() + QPointF(30, 30));
    QCOMPARE(w.state.selectedAnnotationID(), std::optional<QUuid>(patch.id));
    QVERIFY(difference(w.shown(), w.repainted()).isEmpty());

    const QPointF corner = CanvasGeometry::handlePosition(rect, AnnotationResizeHandle(handle));
    // Outward and back in, 40 points a step along each axis.
    const QPointF outward(corner.x() < rect.center().x() ? -40 : 40, corner.y() < rect.center().y() ? -40 : 40);
    w.press(corner);
    for (const int step : {1, 2, 3, 2, 1, 0}) {
        w.move(corner + outward * step);
        const QImage partial = w.shown();
        QVERIFY2(!w.paints.last.contains(rect.center().toPoint()),
                 "the repaint reached into the inside the patch kept");
        const QString diff = difference(partial, w.repainted());
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(diff)));
    }
    w.release(corner);
}

QTEST_MAIN(CanvasRepaintTest)
#include "tst_canvasrepaint.moc"
