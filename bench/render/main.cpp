// Export renderer benchmark. A 2880 × 1800 capture gets 14 annotations
// (spotlight, blur, pixelate, two smart redactions, magnifier, cursor stamp,
// rectangle, two arrows, text, two steps, highlighter), the drawn browser
// frame and a gradient backdrop (padding 96, inset 16, corner radius 18,
// shadow 60, ratio 16:9) with its shadow. Our side: that export as copy, pin
// and save make it (ImageProcessing::renderedImage with the editor's state),
// drawn in one pass into its output, in bands of rows on several threads
// (ExportBands: 96 rows a band, on Qt's global thread pool).
// The capture is opaque, as the X server's grabs are (RGB32). The other
// side, the least an export of that size does, on the same threads: a new
// picture of the export's size with every pixel written once, its rows
// written in the same bands over the same pool as ours (so the new
// picture's page faults are spread over as many threads on both sides).
// Two ways of writing them are timed and the faster is the baseline: each
// band painted (margins cleared, the capture's rows drawn with drawImage),
// and each band's rows written directly (the margins set to zero, the
// capture's rows copied; RGB32 pixels are already opaque premultiplied
// ARGB). Both sides make a new picture each run and so meet the allocator as
// the program does: the process runs with the program's own settings
// (MemoryPolicy, set first thing as the program sets them), nothing more; a
// picture of this size comes from the kernel fresh each time. Both sides are
// timed in their steady state: right before its 7 timed runs, each side runs
// 20 times untimed, one run right after the other, as the timed runs are;
// medians are compared (goal: at most 4 times the baseline). Printed for
// reference: the same new picture written on one thread (the baseline this
// benchmark used before), and the plain draw of the capture into a picture
// made beforehand (no new memory at all).
//
// The first export of a fresh process, all cold (thread pool, each band
// thread's first allocations, fonts, the frame's artwork): this program
// started again with --first-export, which decodes the fixture and builds the
// editor state untimed, then times its one export; the median of 5 such
// processes (goal: at most 100 ms). For comparison, the same export made step
// by step (burn-in, frame and backdrop each into a picture of its own) is
// timed too. A second figure shows that a small blur on a 5120 × 2880 capture
// costs about what the redraw alone costs (the blur is computed over its
// region only).
//
// Last line: export (one pass ...): <ms> ms = <r>x baseline (goal <= 4x),
// first export <ms> ms (goal <= 100 ms)
#include "BenchSupport.h"
#include "model/ResourceLocator.h"
#include "model/EditorState.h"
#include "platform/MemoryPolicy.h"
#include "render/CompositionLayout.h"
#include "render/ExportBands.h"
#include "render/ExportRenderer.h"
#include "render/ImageProcessing.h"
#include "render/RenderedImage.h"
#include "render/ShadowPainter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {



void plainDraw(const QImage &capture, QImage &out)
{
    QPainter p(&out);
    p.drawImage(QPointF((out.width() - capture.width()) / 2.0, (out.height() - capture.height()) / 2.0), capture);
}

// Where the capture lands in an output of `outputSize`: its middle.
QRect middleOf(const QImage &capture, QSize outputSize)
{
    return QRect(QPoint((outputSize.width() - capture.width()) / 2, (outputSize.height() - capture.height()) / 2),
                 capture.size());
}

// A new output picture with every pixel written once on the calling thread:
// the capture copied into its middle and the margins around it cleared.
QImage composedOnOneThread(const QImage &capture, QSize outputSize)
{
    QImage out(outputSize, QImage::Format_ARGB32_Premultiplied);
    const QRect middle = middleOf(capture, outputSize);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &margin : QRegion(out.rect()).subtracted(middle))
        p.fillRect(margin, Qt::transparent);
    p.drawImage(middle.topLeft(), capture);
    return out;
}

// The same, its rows painted in the export's bands on the export's threads.
QImage composedInBands(const QImage &capture, QSize outputSize)
{
    QImage out(outputSize, QImage::Format_ARGB32_Premultiplied);
    const QRect middle = middleOf(capture, outputSize);
    const QRegion margins = QRegion(out.rect()).subtracted(middle);
    ExportBands::paint(out, [&](QPainter &p, const QRect &band) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &margin : margins) {
            if (margin.intersects(band))
                p.fillRect(margin.intersected(band), Qt::transparent);
        }
        const QRect piece = middle.intersected(band);
        if (!piece.isEmpty())
            p.drawImage(piece.topLeft(), capture, piece.translated(-middle.topLeft()));
    });
    return out;
}

// The same, each band's rows written directly: zeros for the margins, the
// capture's bytes for its middle (an RGB32 pixel is an opaque premultiplied
// ARGB32 one).
QImage copiedInBands(const QImage &capture, QSize outputSize)
{
    QImage out(outputSize, QImage::Format_ARGB32_Premultiplied);
    const QRect middle = middleOf(capture, outputSize);
    uchar *const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const qsizetype rowBytes = qsizetype(outputSize.width()) * 4;
    const qsizetype left = qsizetype(middle.left()) * 4, inner = qsizetype(middle.width()) * 4;
    ExportBands::paint(out, [&](QPainter &, const QRect &band) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            uchar *row = bits + qsizetype(y) * stride;
            if (y < middle.top() || y > middle.bottom()) {
                std::memset(row, 0, std::size_t(rowBytes));
                continue;
            }
            std::memset(row, 0, std::size_t(left));
            std::memcpy(row + left, capture.constScanLine(y - middle.top()), std::size_t(inner));
            std::memset(row + left + inner, 0, std::size_t(rowBytes - left - inner));
        }
    });
    return out;
}

AnnotationElement make(AnnotationTool tool, QRectF rect, double strength, const QString &text = QStringLiteral("Text"),
                       qint64 sequence = 1)
{
    return AnnotationElement(tool, rect, std::nullopt, strength, text, sequence);
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does, before any thread starts.
    MemoryPolicy::apply();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    ResourceLocator::overrideRoots(ResourceLocator::Roots::forProgram(QStringLiteral(VELMORAX_RUNTIME_DIR)));

    const QString fixture = bench::fixturePath(QStringLiteral(VELMORAX_SOURCE_DIR));
    QImage captureImage(fixture);
    if (captureImage.isNull()) {
        std::fprintf(stderr, "bench_render: fixture desktop-2880x1800.png not found (set VELMORAX_FIXTURES)\n");
        return 1;
    }
    // As the X server hands a grab over: opaque RGB32.
    const Picture capture(captureImage.convertToFormat(QImage::Format_RGB32));

    QList<AnnotationElement> annotations{
        make(AnnotationTool::spotlight, QRectF(0.30, 0.20, 0.40, 0.50), 40),
        make(AnnotationTool::blur, QRectF(0.05, 0.10, 0.20, 0.08), 12),
        make(AnnotationTool::pixelate, QRectF(0.55, 0.30, 0.22, 0.06), 18),
        make(AnnotationTool::smartRedact, QRectF(0.715, 0.355, 0.18, 0.03), 18),
        make(AnnotationTool::smartRedact, QRectF(0.08, 0.215, 0.24, 0.03), 18),
        make(AnnotationTool::magnify, QRectF(0.30, 0.36, 0.08, 0.05), 2.2),
        make(AnnotationTool::cursorStamp, QRectF(0.64, 0.46, 0.01, 0.01), 5),
        make(AnnotationTool::rectangle, QRectF(0.32, 0.22, 0.36, 0.10), 5),
        make(AnnotationTool::arrow, QRectF(0.12, 0.30, 0.18, 0.15), 6),
        make(AnnotationTool::arrow, QRectF(0.80, 0.12, 0.10, 0.18), 6),
        make(AnnotationTool::text, QRectF(0.10, 0.50, 0.18, 0.06), 48, QStringLiteral("Sign in here")),
        make(AnnotationTool::counter, QRectF(0.33, 0.40, 0.02, 0.02), 40, {}, 1),
        make(AnnotationTool::counter, QRectF(0.62, 0.40, 0.02, 0.02), 40, {}, 2),
        make(AnnotationTool::highlighter, QRectF(0.45, 0.80, 0.25, 0.04), 40),
    };
    annotations[9].dragStart = AnnotationResizeHandle::topRight;
    const BackdropPreset backdrop = BackdropPreset::gradients().first();

    EditorState state(nullptr);
    state.setAnnotations(annotations);
    state.setSelectedDeviceFrame(DeviceFrameStyle::browser);
    state.setSelectedPreset(backdrop);
    state.setPadding(96);
    state.setInset(16);
    state.setCornerRadius(18);
    state.setShadow(60);
    state.setRatio(QStringLiteral("16:9"));
    state.setAlignment(Alignment::center);
    state.setAutoBalance(false);
    const QColor insetColor(26, 28, 32);

    auto exportImage = [&] { return ImageProcessing::renderedImage(capture, insetColor, &state, {}); };
    auto steppedImage = [&] {
        return ExportRenderer::renderInSteps(capture, annotations, CompositionLayout::Look::of(state), insetColor,
                                             Picture());
    };
    QElapsedTimer coldTimer;
    coldTimer.start();
    const Picture result = exportImage();
    const double cold = double(coldTimer.nsecsElapsed()) / 1e6;
    if (args.contains(QStringLiteral("--first-export"))) {
        std::printf("%.3f\n", cold);
        return result.isNull() ? 1 : 0;
    }
    const QSize outputSize = result.pixelSize();

    // The first export of fresh processes.
    std::vector<double> firsts;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-export")});
        bool parsed = false;
        const double ms = child.waitForFinished(60000) && child.exitCode() == 0
            ? child.readAllStandardOutput().trimmed().toDouble(&parsed)
            : 0;
        if (!parsed) {
            std::fprintf(stderr, "bench_render: a fresh process did not export\n");
            return 1;
        }
        firsts.push_back(ms);
    }
    const double first = bench::median(firsts);

    const int runs = 7;
    QImage target(outputSize, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    const auto steady = [&](const std::function<void()> &work) {
        constexpr int warmUp = 20;
        for (int i = 0; i < warmUp; ++i)
            work();
        return bench::medianMs(runs, work);
    };
    const double warmDraw = steady([&] { plainDraw(capture.bitmap(), target); });
    const double oneThread = steady([&] { composedOnOneThread(capture.bitmap(), outputSize); });
    const double paintedBands = steady([&] { composedInBands(capture.bitmap(), outputSize); });
    const double copiedBands = steady([&] { copiedInBands(capture.bitmap(), outputSize); });
    const double baseline = std::min(paintedBands, copiedBands);
    const double full = steady([&] { exportImage(); });
    const double stepped = steady([&] { steppedImage(); });
    std::printf("capture %dx%d, output %dx%d, %lld annotations\n", capture.pixelSize().width(),
                capture.pixelSize().height(), outputSize.width(), outputSize.height(),
                static_cast<long long>(annotations.size()));
    std::printf("first export of a fresh process (median of 5): %.1f ms; in this one: %.1f ms\n", first, cold);
    std::printf("a new %dx%d picture, the capture in its middle, the margins cleared, in the export's bands on "
                "its threads: painted %.1f ms, rows copied %.1f ms; baseline (the faster): %.1f ms\n",
                outputSize.width(), outputSize.height(), paintedBands, copiedBands, baseline);
    std::printf("(the same new picture written on one thread: %.1f ms; the capture drawn into a picture of that size "
                "made beforehand: %.1f ms)\n",
                oneThread, warmDraw);
    std::printf("step by step (burn-in, frame, backdrop, each into a picture of its own): %.1f ms = %.2fx baseline\n",
                stepped, stepped / baseline);

    // The surface shadow alone, as the export draws it (a nine-patch from
    // the cache) and as a full-size blurred mask of the same rectangle.
    {
        QImage canvas(outputSize, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF surface(96, 96, outputSize.width() - 192, outputSize.height() - 192);
        const auto look = *ImageProcessing::surfaceShadow(60);
        const ShadowSpec castShadow{QColor::fromRgbF(0, 0, 0, float(look.alpha * 0.18)), look.blurRadius,
                              QPointF(0, look.offsetY)};
        // An opaque inset covers the middle, as in the export.
        const QRectF covered = surface.adjusted(8, 8, -8, -8);
        const double ninePatch = bench::medianMs(
            runs, [&] { ShadowPainter::drawRoundedRectShadow(p, castShadow, surface, 18, covered); });
        QPainterPath shape;
        shape.addRoundedRect(surface, 18, 18);
        const double fullMask = bench::medianMs(runs, [&] {
            ShadowPainter::drawWithShadow(
                p, castShadow, surface, [&](QPainter &q) { q.fillPath(shape, Qt::black); }, covered);
        });
        std::printf("surface shadow: nine-patch %.1f ms, full-size mask %.1f ms\n", ninePatch, fullMask);
    }

    const auto result_line = [&] {
        std::printf("export (one pass: backdrop, shadow, drawn frame, capture, annotations): %.1f ms = %.2fx baseline "
                    "(goal <= 4x), first export %.1f ms (goal <= 100 ms)\n",
                    full, full / baseline, first);
    };
    if (args.contains(QStringLiteral("--export-only"))) {
        result_line();
        return 0;
    }
    // A small blur on a 5K capture against the redraw alone.
    const Picture big(capture.bitmap().scaled(5120, 2880));
    const QList<AnnotationElement> smallBlur{make(AnnotationTool::blur, QRectF(0.45, 0.45, 0.05, 0.05), 20)};
    const double redraw = bench::medianMs(runs, [&] { ImageProcessing::render(big, {}); });
    const double blurred = bench::medianMs(runs, [&] { ImageProcessing::render(big, smallBlur); });
    const double wholeBlur = bench::medianMs(3, [&] { ImageProcessing::blurredImage(big, 20); });
    std::printf("5120x2880: redraw %.1f ms, with a small blur %.1f ms (%.2fx), a whole-image blur alone %.1f ms\n",
                redraw, blurred, blurred / redraw, wholeBlur);

    const int write = int(args.indexOf(QStringLiteral("--write")));
    if (write > 0 && write + 1 < args.size()) {
        result.bitmap().save(args[write + 1]);
        steppedImage().bitmap().save(args[write + 1] + QStringLiteral(".stepped.png"));
    }
    result_line();
    return 0;
}
