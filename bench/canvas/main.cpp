// Annotation canvas benchmark. A 5120 × 2880 capture (the shared desktop
// fixture scaled up) in a 1600 × 900 canvas with two blur patches, two
// pixelations, a smart redaction, a magnifier and an arrow. Our side: one
// pointer move of a drag plus the repaint the canvas itself asks for, done
// at once: the move's update request is delivered, and the window's repaint
// manager paints the dirty area the canvas gave (what the dragged element
// covered and covers now, its selection included: the capture under it and
// every annotation reaching into it) and flushes it to the window. A frame
// that paints nothing fails the benchmark. The other side: drawing the
// canvas's pre-scaled copy of the capture 1:1 into a 1600 × 900 image made
// beforehand, what a repaint of the whole canvas does at the least. Both
// warm (the canvas's layers are made by a first paint; the copy and the
// target before the timing); medians of 120 frames and 41 draws.
// First for dragging a blur patch (goal: at most 4 times the baseline), then
// for dragging the arrow.
#include "BenchSupport.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "model/EditorState.h"
#include "render/CaptureImageSource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {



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

// Counts the canvas's paint events.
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

// Paints what the canvas asked to be repainted, now.
void flushRepaint(QWidget &canvas)
{
    QCoreApplication::sendPostedEvents(canvas.window(), QEvent::UpdateRequest);
}

// Median time of one move plus the repaint it asks for while dragging from
// `start`; nothing when a move painted nothing.
std::optional<double> dragFrameMs(QWidget &canvas, const QPointF &start, int frames)
{
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    send(canvas, QEvent::MouseButtonPress, start);
    flushRepaint(canvas);
    std::vector<double> times;
    bool painted = true;
    for (int i = 1; i <= frames; ++i) {
        // Back and forth, so the element stays where it was put.
        const QPointF point = start + QPointF(((i % 40) < 20 ? i % 20 : 20 - i % 20) * 3.0, (i % 20) * 1.0);
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        send(canvas, QEvent::MouseMove, point);
        flushRepaint(canvas);
        times.push_back(timer.nsecsElapsed() / 1e6);
        painted = painted && counter.paints > before;
    }
    send(canvas, QEvent::MouseButtonRelease, start);
    flushRepaint(canvas);
    canvas.removeEventFilter(&counter);
    if (!painted)
        return std::nullopt;
    return bench::median(times);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QImage fixture(bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR)));
    if (fixture.isNull()) {
        std::fprintf(stderr, "bench_canvas: fixture desktop-2880x1800.png not found (set VELMORAX_FIXTURES)\n");
        return 1;
    }
    const Picture capture(fixture.scaled(5120, 2880, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied));

    EditorState state(nullptr);
    StillSource source(capture);
    ScreenshotAnnotationCanvas canvas(&state, &source);
    canvas.resize(1600, 900);
    canvas.show();
    // Repaints are synchronous only once the window is exposed.
    QElapsedTimer waiting;
    waiting.start();
    while ((!canvas.windowHandle() || !canvas.windowHandle()->isExposed()) && waiting.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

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
    // The first paint computes the layers; the drags reuse them.
    canvas.repaint();

    const QRectF imageRect = canvas.imageRect();
    // The canvas keeps the capture scaled to the image rectangle (one device
    // pixel per point here): the same copy, made outside the timing.
    const QImage prescaled = capture.bitmap()
                                 .scaled(imageRect.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    std::vector<double> base;
    for (int i = 0; i < 41; ++i) {
        QElapsedTimer timer;
        timer.start();
        QPainter p(&target);
        p.drawImage(imageRect.topLeft(), prescaled);
        p.end();
        base.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double baseline = bench::median(base);
    const auto at = [&](double ux, double uy) {
        return QPointF(imageRect.x() + ux * imageRect.width(), imageRect.y() + uy * imageRect.height());
    };
    const std::optional<double> blur = dragFrameMs(canvas, at(0.15, 0.16), 120);
    const std::optional<double> arrow = dragFrameMs(canvas, at(0.49, 0.625), 120);
    if (!blur || !arrow) {
        std::fprintf(stderr, "bench_canvas: a drag step repainted nothing\n");
        return 1;
    }
    const double blurFrame = *blur;
    const double arrowFrame = *arrow;

    std::printf("capture %dx%d in a %dx%d canvas, %lld annotations\n", capture.pixelSize().width(),
                capture.pixelSize().height(), canvas.width(), canvas.height(),
                static_cast<long long>(state.annotations().size()));
    std::printf("baseline: the pre-scaled %dx%d copy drawn 1:1: %.2f ms\n", prescaled.width(), prescaled.height(),
                baseline);
    std::printf("arrow drag frame: %.2f ms, %.2fx baseline\n", arrowFrame, arrowFrame / baseline);
    std::printf("drag frame with blur and pixelate: %.2f ms = %.2fx baseline (goal <= 4x)\n", blurFrame,
                blurFrame / baseline);
    return 0;
}
