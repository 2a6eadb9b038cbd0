/*
 * Shrinks an image or a picture to a maximum width, scaling both sides by one factor so the
 * proportions hold. Input that is null or already narrow enough, or whose scaling gives a null
 * image, is returned unchanged.
 */
#include "capture/CaptureScaling.h"

#include <algorithm>
#include <cmath>

namespace CaptureScaling {

namespace {

int scaledSide(qreal side, qreal scale)
{
    // lround rounds half away from zero, and the floor of 1 keeps a very thin side from vanishing:
    // 0.3 becomes 1.
    return std::max(1L, std::lround(side * scale));
}

} // namespace

QImage previewImage(const QImage &image, int maximumPixelWidth)
{
    if (image.isNull() || image.width() <= maximumPixelWidth)
        return image;
    // Example: 1200x800 with a limit of 600 gives scale 0.5, so 600x400.
    const qreal scale = qreal(maximumPixelWidth) / qreal(std::max(image.width(), 1));
    const QSize size(scaledSide(image.width(), scale), scaledSide(image.height(), scale));
    QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}

Picture previewPicture(const Picture &image, qreal maximumWidth)
{
    if (image.isNull() || image.width() <= maximumWidth)
        return image;
    const qreal scale = maximumWidth / std::max<qreal>(image.width(), 1);
    const QSizeF points(image.width() * scale, image.height() * scale);
    // The bitmap keeps the picture's pixels per point; its size is rounded.
    const qreal pixelsPerPoint = image.scale();
    // Points times pixels per point: 320x200 points at scale 2 gives 640x400 pixels.
    const QSize pixels(scaledSide(points.width(), pixelsPerPoint), scaledSide(points.height(), pixelsPerPoint));
    const QImage bitmap = image.bitmap().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (bitmap.isNull())
        return image;
    return Picture(bitmap, points);
}

} // namespace CaptureScaling
