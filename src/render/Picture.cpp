#include "render/Picture.h"

#include <QColorSpace>

#include <cmath>

namespace {

// The bitmap in the form every drawing step expects: premultiplied ARGB32
// with sRGB colours. A picture that carries another colour profile (a photo
// in Display P3 or Adobe RGB) is converted once, so that it shows its own
// colours when drawn into an export; untagged pixels count as sRGB.
QImage premultiplied(const QImage &image)
{
    if (image.isNull())
        return image;
    QImage result = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QColorSpace srgb(QColorSpace::SRgb);
    if (result.colorSpace().isValid() && result.colorSpace() != srgb) {
        QImage converted = result.convertedToColorSpace(srgb);
        if (!converted.isNull() && converted.format() == QImage::Format_ARGB32_Premultiplied)
            result = std::move(converted);
    }
    return result;
}

} // namespace

Picture::Picture(const QImage &bitmap)
{
    if (bitmap.isNull())
        return;
    const qreal ratio = bitmap.devicePixelRatio() > 0 ? bitmap.devicePixelRatio() : 1.0;
    d = std::make_shared<const Data>(
        Data{premultiplied(bitmap), QSizeF(bitmap.width() / ratio, bitmap.height() / ratio), !bitmap.hasAlphaChannel()});
}

Picture::Picture(const QImage &bitmap, const QSizeF &pointSize)
{
    if (bitmap.isNull())
        return;
    QSizeF size = pointSize;
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width())
        || !std::isfinite(size.height()))
        size = QSizeF(bitmap.width(), bitmap.height());
    // The bitmap is shared, not copied (setting its device-pixel ratio here
    // would copy every pixel of a shared image); the point size is ours.
    d = std::make_shared<const Data>(Data{premultiplied(bitmap), size, !bitmap.hasAlphaChannel()});
}

bool Picture::isNull() const
{
    return !d;
}

const QImage &Picture::bitmap() const
{
    static const QImage empty;
    return d ? d->bitmap : empty;
}

QSizeF Picture::size() const
{
    return d ? d->size : QSizeF(0, 0);
}

qreal Picture::scale() const
{
    if (!d || !(d->size.width() > 0))
        return 1.0;
    return d->bitmap.width() / d->size.width();
}

QSize Picture::pixelSize() const
{
    return d ? d->bitmap.size() : QSize(0, 0);
}

bool Picture::isOpaque() const
{
    return d && d->opaque;
}

bool Picture::isSameObject(const Picture &other) const
{
    return d && d == other.d;
}
