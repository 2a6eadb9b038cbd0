/*
 * Predicts, from geometry alone, the pixel size of the picture an export will draw, then weighs
 * that against a pixel ceiling and free memory before anything is drawn. renderPlan replays the
 * drawing steps (annotations, device frame, backdrop), carrying the point size and scale from each
 * step to the next. scaledPixelSize applies the export percentage, bytesNeeded prices the peak,
 * and refusal turns either excess into a sentence for the user.
 */
#include "render/ExportBudget.h"

#include "model/EditorState.h"
#include "render/ImageProcessing.h"
#include "render/PointPainting.h"

#include <algorithm>
#include <cmath>

namespace ExportBudget {

namespace {

// Rejects NaN, infinities, zero and negative sides alike.
bool usable(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// An empty size counts as zero pixels, so it never wins a comparison of areas.
qreal pixels(const QSizeF &size)
{
    return size.isEmpty() ? 0 : size.width() * size.height();
}

// Rounds up, so 250.1e6 reads as "251" and a size just over the limit never reads as equal to it.
QString megapixels(qreal count)
{
    return QString::number(std::ceil(count / 1e6), 'f', 0);
}

QString megabytes(qreal bytes)
{
    return QString::number(std::ceil(bytes / (1024.0 * 1024.0)), 'f', 0);
}

} // namespace

RenderPlan renderPlan(const Picture &currentImage, const EditorState *editorState,
                      const QList<AnnotationElement> &annotations)
{
    if (currentImage.isNull())
        return {};
    // Each drawing step makes a bitmap of its point size at the scale of its
    // input (a device frame: at the framed picture's own scale), rounded up;
    // the new picture's scale is its bitmap's width over its point width.
    QSizeF points = currentImage.size();
    qreal scale = currentImage.scale();
    RenderPlan plan{QSizeF(currentImage.pixelSize()), false};
    // A step whose bitmap is unusable leaves points, scale and plan as the previous step set them.
    const auto drawStep = [&](const QSizeF &next, qreal stepScale) {
        const QSizeF pixels(PointPainting::pixelsCovering(next.width(), stepScale),
                            PointPainting::pixelsCovering(next.height(), stepScale));
        if (!usable(pixels))
            return; // not drawn: the step hands back its input
        points = next;
        scale = pixels.width() / next.width();
        plan = RenderPlan{pixels, true};
    };
    // The editor's own list, when there is an editor, wins over the passed-in annotations.
    const QList<AnnotationElement> &drawn = editorState ? editorState->annotations() : annotations;
    if (!drawn.isEmpty())
        drawStep(points, scale);
    if (!editorState)
        return plan;

    const DeviceFrameStyle style = editorState->selectedDeviceFrame();
    if (style != DeviceFrameStyle::none) {
        const QSizeF framed = DeviceFrame::framedSize(points, style);
        drawStep(framed, DeviceFrame::framedScale(framed, scale));
    }
    const bool hasBackground = !editorState->customBackgroundImage().isNull();
    if (editorState->selectedPreset() != BackdropPreset::none() || hasBackground) {
        // A background under a frame lays out with no inset, so the canvas predicted here matches
        // that layout.
        const bool flattened = hasBackground && style != DeviceFrameStyle::none;
        drawStep(ImageProcessing::composeGeometry(points, editorState->padding(), flattened ? 0 : editorState->inset(),
                                                  editorState->ratio(), editorState->alignment())
                     .canvasSize,
                 scale);
    }
    return plan;
}

QSizeF scaledPixelSize(const QSizeF &rendered, double percent)
{
    if (rendered.isEmpty() || !std::isfinite(percent))
        return rendered;
    // E.g. 10 % clamps to 0.25, so 1000 × 500 becomes 250 × 125; 100.5 % returns the size
    // unchanged.
    const double factor = std::clamp(percent / 100.0, 0.25, 2.0);
    if (std::abs(factor - 1.0) <= 0.01)
        return rendered;
    return QSizeF(std::max(1.0, std::round(rendered.width() * factor)),
                  std::max(1.0, std::round(rendered.height() * factor)));
}

qreal bytesNeeded(const RenderPlan &rendered, const QSizeF &output)
{
    // E.g. a drawn 1000 × 1000 picture with no output: 4 × (2 × 1e6 + 0) = 8e6 bytes.
    return bytesPerPixel * ((rendered.drawn ? 2 * pixels(rendered.pixels) : 0) + pixels(output));
}

std::optional<QString> refusal(const RenderPlan &rendered, const QSizeF &output,
                               std::optional<qint64> availableBytes)
{
    // With no output (empty, zero pixels) the rendered size is checked, so a null capture is
    // refused as having no usable size.
    const QSizeF largest = pixels(output) > pixels(rendered.pixels) ? output : rendered.pixels;
    if (!usable(largest) || pixels(largest) > maximumPixels) {
        const QString size = usable(largest)
            ? QStringLiteral("%1 × %2 pixels (%3 megapixels)")
                  .arg(QString::number(largest.width(), 'f', 0), QString::number(largest.height(), 'f', 0),
                       megapixels(pixels(largest)))
            : QStringLiteral("of no usable size");
        return QStringLiteral("The picture would be %1, over the limit of %2 megapixels.")
            .arg(size, megapixels(maximumPixels));
    }
    const qreal needed = bytesNeeded(rendered, output);
    // A negative free count is shown as 0 MB.
    if (availableBytes && needed > qreal(*availableBytes))
        return QStringLiteral("The picture would need %1 MB of memory; this computer has %2 MB free.")
            .arg(megabytes(needed), megabytes(qreal(std::max<qint64>(*availableBytes, 0))));
    return std::nullopt;
}

} // namespace ExportBudget
