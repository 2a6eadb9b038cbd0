#include "render/Picture.h"

#include <QColorSpace>

#include <cmath>

namespace {

// 32-bit RGB holds 0xff in its fourth byte, so its bytes already are the
// premultiplied ARGB of the same colours: the pixels of a screen grab are
// taken as they are instead of copied (20 MB and a full pass over them for a
// 2880 × 1800 screen). The view holds the source until it goes; it is
// read-only, so whoever draws into a copy of it gets pixels of their own.
QImage sharedOpaque(const QImage &image)
{
    auto *source = new QImage(image);
    QImage view(source->constBits(), source->width(), source->height(), source->bytesPerLine(),
                QImage::Format_ARGB32_Premultiplied, [](void *held) { delete static_cast<QImage *>(held); }, source);
    view.setDevicePixelRatio(image.devicePixelRatio());
    view.setDotsPerMeterX(image.dotsPerMeterX());
    view.setDotsPerMeterY(image.dotsPerMeterY());
    view.setOffset(image.offset());
    view.setColorSpace(image.colorSpace());
    const QStringList keys = image.textKeys();
    for (const QString &key : keys)
        view.setText(key, image.text(key));
    return view;
}

// The bitmap in the form every drawing step expects: premultiplied ARGB32
// with sRGB colours. A picture that carries another colour profile (a photo
// in Display P3 or Adobe RGB) is converted once, so that it shows its own
// colours when drawn into an export; untagged pixels count as sRGB.
QImage premultiplied(const QImage &image)
{
    if (image.isNull())
        return image;
    QImage result;
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        result = image;
    else if (image.format() == QImage::Format_RGB32)
        result = sharedOpaque(image);
    else
        result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
