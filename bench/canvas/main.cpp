// Annotation canvas benchmark, on a private Xvfb of 5120 × 2880 under
// openbox (both started here; no display of the caller's is used). A
// 5120 × 2880 capture (the shared desktop fixture scaled up) in the editor's
// composer, as the editor holds it, with two blur patches, two pixelations,
// a smart redaction, a magnifier and an arrow, in two windows: 1600 × 940
// and one filling the screen (the editor maximised on a 5K screen, where
// every patch covers the most pixels). One frame is: one pointer event
// delivered to the canvas, the repaint the canvas asks for painted by the
// window's repaint manager and put on the X server, and a round trip to the
// server, so the frame's pixels are in the window when it ends. All three
// sides go through exactly that path, warm (a first paint and one untimed
// drag made the layers), 250 frames each (a 2 s drag at 125 Hz); a frame
// that paints nothing, or a drag that does not move or resize the patch,
// fails the benchmark:
// - full repaint: the whole window repainted per frame, what a frame costs
//   without damage tracking;
// - move: the first blur patch dragged by its body, out and back twice;
// - resize: the same patch dragged by its bottom-right handle along the
//   same path, growing to about twice its size and back.
// Each line gives the median, the 99th percentile and the worst frame. The
// last line is the resize in the full-screen window against its goal
// (p99 at most 33 ms, worst at most 50 ms).
#include "BenchSupport.h"
#include "BenchXvfb.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/DeviceFramePreview.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "canvas/ScreenshotComposer.h"
#include "model/EditorState.h"
#include "render/CaptureImageSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kFrames = 250;

class StillSource : public CaptureImageSource
{
public:
    explicit StillSource(const Picture &image)
        : m_image(image)
    {
    }
    Picture currentImage() const override { return m_image; }
    QColor currentInsetColor() const override { return QColor(0x1A, 0x1C, 0x20); }
    void cropCurrentImage(const QRectF &) override {}

private:
    Picture m_image;
};

void send(QWidget &widget, QEvent::Type type, const QPointF &point)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget.mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Counts a widget's paint events.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Paints what was asked to be repainted, puts it on the server and waits
// until the server has it.
void present(QWidget &window)
{
    QCoreApplication::sendPostedEvents(window.windowHandle(), QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    if (xcb_connection_t *c = connection())
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

struct Frames
{
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

Frames summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t p99 = std::size_t(std::ceil(0.99 * double(times.size()))) - 1;
    return Frames{times[times.size() / 2], times[std::min(p99, times.size() - 1)], times.back()};
}

// The pointer's place at frame i of a drag from `start`: out and back along
// `reach` twice, the way a hand drags a corner to try a size.
QPointF along(const QPointF &start, const QPointF &reach, int i)
{
    const int period = kFrames / 2;
    const int step = i % period;
    const qreal t = step < period / 2 ? qreal(step) / (period / 2) : qreal(period - step) / (period / 2);
    return start + reach * t;
}

// Times every frame of a drag from `start` (one untimed drag first); nothing
// when a frame painted nothing or `changed` did not hold at the drag's
// farthest point.
std::optional<Frames> drag(QWidget &window, QWidget &canvas, const QPointF &start, const QPointF &reach,
                           const std::function<bool()> &changed)
{
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    bool painted = true;
    std::vector<double> times;
    for (const bool timed : {false, true}) {
        send(canvas, QEvent::MouseButtonPress, start);
        present(window);
        for (int i = 1; i <= kFrames; ++i) {
            const int before = counter.paints;
            QElapsedTimer timer;
            timer.start();
            send(canvas, QEvent::MouseMove, along(start, reach, i));
            present(window);
            if (timed)
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            painted = painted && counter.paints > before;
            if (i == kFrames / 4)
                painted = painted && changed();
        }
        send(canvas, QEvent::MouseButtonRelease, along(start, reach, kFrames));
        present(window);
    }
    canvas.removeEventFilter(&counter);
    if (!painted)
        return std::nullopt;
    return summary(times);
}

Frames fullRepaints(QWidget &window)
{
    std::vector<double> times;
    for (int i = 0; i < kFrames; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.update();
        present(window);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return summary(times);
}

void print(const char *name, const Frames &f)
{
    std::printf("%s: median %.2f ms, p99 %.2f ms, worst %.2f ms\n", name, f.median, f.p99, f.worst);
}

// Moves and resizes the first blur patch in an editor window of `size`;
// prints the three sides and returns the resize's frames (nothing on failure).
std::optional<Frames> run(const Picture &capture, const QSize &size)
{
    EditorState state(nullptr);
    StillSource source(capture);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(34, 34, 34, 34);
    auto *composer = new ScreenshotComposer(&state, &source, &window);
    layout->addWidget(composer);
    window.resize(size);
    window.show();
    QElapsedTimer waiting;
    waiting.start();
    while ((!window.windowHandle() || !window.windowHandle()->isExposed()) && waiting.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ScreenshotAnnotationCanvas &canvas = *composer->canvas();

    const auto make = [](AnnotationTool tool, const QRectF &rect, double strength) {
        return AnnotationElement(tool, rect, std::nullopt, strength);
    };
    state.setAnnotations({
        make(AnnotationTool::blur, QRectF(0.05, 0.10, 0.20, 0.12), 12),
        make(AnnotationTool::blur, QRectF(0.70, 0.60, 0.18, 0.20), 20),
        make(AnnotationTool::pixelate, QRectF(0.55, 0.30, 0.22, 0.08), 18),
        make(AnnotationTool::pixelate, QRectF(0.10, 0.70, 0.20, 0.10), 30),
        make(AnnotationTool::smartRedact, QRectF(0.30, 0.05, 0.18, 0.04), 18),
        make(AnnotationTool::magnify, QRectF(0.30, 0.36, 0.08, 0.06), 2.2),
        make(AnnotationTool::arrow, QRectF(0.40, 0.55, 0.18, 0.15), 6),
    });
    window.repaint();
    present(window);

    const QRectF image = canvas.imageRect();
    const QRectF patch = CanvasGeometry::rectInImage(state.annotations().first().rect, image);
    const Frames full = fullRepaints(window);
    // Both drags sweep the same distance, out and back.
    const QPointF reach(patch.width() * 0.9, patch.height() * 1.4);
    const QRectF before = state.annotations().first().rect;
    const auto now = [&] { return state.annotations().first().rect; };
    const std::optional<Frames> move = drag(window, canvas, patch.center(), reach, [&] {
        return now().size() == before.size() && now().topLeft() != before.topLeft();
    });
    const std::optional<Frames> resize = drag(window, canvas, patch.bottomRight(), reach, [&] {
        return now().topLeft() == before.topLeft() && now().width() > before.width() * 1.5;
    });
    if (!move || !resize) {
        std::fprintf(stderr, "bench_canvas: a drag step repainted nothing or did not move or resize the patch\n");
        return std::nullopt;
    }
    std::printf("window %dx%d, image %.0fx%.0f, patch %.0fx%.0f, %lld annotations, %d frames a side\n",
                window.width(), window.height(), image.width(), image.height(), patch.width(), patch.height(),
                static_cast<long long>(state.annotations().size()), kFrames);
    print("  full repaint", full);
    print("  move", *move);
    print("  resize", *resize);
    return resize;
}

} // namespace

int main(int argc, char **argv)
{
    const QString fixturePath = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    if (fixturePath.isEmpty()) {
        std::fprintf(stderr, "bench_canvas: fixture desktop-2880x1800.png not found (set VELMORAX_FIXTURES)\n");
        return 1;
    }
    QProcess server;
    const QString display = bench::startXvfb(&server, QStringLiteral("5120x2880x24"));
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench_canvas: Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QProcess windowManager;
    windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager.start(QStringLiteral("openbox"), {});
    if (!windowManager.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_canvas: openbox did not start\n");
        return 1;
    }
    const auto stop = [&] {
        windowManager.terminate();
        windowManager.waitForFinished(3000);
        server.terminate();
        server.waitForFinished(3000);
    };
    // Give the window manager time to take the screen.
    QThread::msleep(500);

    int status = 0;
    {
        QApplication app(argc, argv);
        const QImage fixture(fixturePath);
        const Picture capture(fixture.scaled(5120, 2880, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        std::optional<Frames> resize;
        for (const QSize &size : {QSize(1600, 940), QSize(5120, 2820)}) {
            if (!(resize = run(capture, size)))
                status = 1;
        }
        if (resize)
            std::printf("resize: p99 %.2f ms, worst %.2f ms (goal p99 <= 33, worst <= 50)\n", resize->p99,
                        resize->worst);
    }
    stop();
    return status;
}
