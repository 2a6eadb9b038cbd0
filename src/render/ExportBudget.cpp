#include "render/ExportBudget.h"

#include "model/EditorState.h"
#include "render/ImageProcessing.h"

#include <algorithm>
#include <cmath>

namespace ExportBudget {

namespace {

bool usable(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

qreal pixels(const QSizeF &size)
{
    return size.isEmpty() ? 0 : size.width() * size.height();
}

QString megapixels(qreal count)
{
    return QString::number(std::ceil(count / 1e6), 'f', 0);
}

QString megabytes(qreal bytes)
{
    return QString::number(std::ceil(bytes / (1024.0 * 1024.0)), 'f', 0);
}

// The point size of the capture in its device frame (the photographic
// overlay's canvas, or the drawn frame when larger, which is what a missing
// overlay picture falls back to).
QSizeF framedSize(const QSizeF &size, DeviceFrameStyle style)
{
    if (style == DeviceFrameStyle::none)
        return size;
    QSizeF framed = DeviceFrame::drawnFrameGeometry(style, size).frameSize;
    if (const std::optional<DeviceFrameArtwork> art = artwork(style))
        framed = framed.expandedTo(DeviceFrame::artworkGeometry(*art, size).canvasSize);
    return framed;
}

} // namespace

QSizeF renderedPixelSize(const Picture &currentImage, const EditorState *editorState,
                         const QList<AnnotationElement> &annotations)
{
    if (currentImage.isNull())
        return {};
    const qreal scale = currentImage.scale();
    QSizeF points = currentImage.size();
    const QList<AnnotationElement> &drawn = editorState ? editorState->annotations() : annotations;
    if (!editorState)
        return drawn.isEmpty() ? QSizeF(currentImage.pixelSize())
                               : QSizeF(std::ceil(points.width() * scale), std::ceil(points.height() * scale));

    const DeviceFrameStyle style = editorState->selectedDeviceFrame();
    points = framedSize(points, style);
    const bool hasBackground = !editorState->customBackgroundImage().isNull();
    if (editorState->selectedPreset() != BackdropPreset::none() || hasBackground) {
        const bool flattened = hasBackground && style != DeviceFrameStyle::none;
        points = ImageProcessing::composeGeometry(points, editorState->padding(),
                                                  flattened ? 0 : editorState->inset(), editorState->ratio(),
                                                  editorState->alignment())
                     .canvasSize;
    }
    const QSizeF result(std::ceil(points.width() * scale), std::ceil(points.height() * scale));
    // A geometry that is no size at all is drawn as the capture itself.
    return usable(result) ? result : QSizeF(currentImage.pixelSize());
}

QSizeF scaledPixelSize(const QSizeF &rendered, double percent)
{
    if (rendered.isEmpty() || !std::isfinite(percent))
        return rendered;
    const double factor = std::clamp(percent / 100.0, 0.25, 2.0);
    if (std::abs(factor - 1.0) <= 0.01)
        return rendered;
    return QSizeF(std::max(1.0, std::round(rendered.width() * factor)),
                  std::max(1.0, std::round(rendered.height() * factor)));
}

qreal bytesNeeded(const QSizeF &rendered, const QSizeF &output)
{
    return bytesPerPixel * (2 * pixels(rendered) + pixels(output));
}

std::optional<QString> refusal(const QSizeF &rendered, const QSizeF &output, std::optional<qint64> availableBytes)
{
    const QSizeF largest = pixels(output) > pixels(rendered) ? output : rendered;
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
    if (availableBytes && needed > qreal(*availableBytes))
        return QStringLiteral("The picture would need %1 MB of memory; this computer has %2 MB free.")
            .arg(megabytes(needed), megabytes(qreal(std::max<qint64>(*availableBytes, 0))));
    return std::nullopt;
}

} // namespace ExportBudget
