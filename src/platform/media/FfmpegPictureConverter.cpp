#include "platform/media/FfmpegPictureConverter.h"

#include <cstdlib>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

void FfmpegPictureConverter::ScaleFreer::operator()(SwsContext *context) const
{
    sws_freeContext(context);
}

FfmpegPictureConverter::FfmpegPictureConverter() = default;
FfmpegPictureConverter::~FfmpegPictureConverter() = default;

bool FfmpegPictureConverter::prepare(const Setup &setup)
{
    if (m_scaler && setup == m_setup)
        return true;
    m_scaler.reset(sws_getContext(setup.size.width(), setup.size.height(), setup.format,
                                  setup.target.width(), setup.target.height(), AV_PIX_FMT_RGB32, SWS_BICUBIC,
                                  nullptr, nullptr, nullptr));
    if (!m_scaler)
        return false;
    m_setup = setup;
    // Colours as the stream declares them: its YUV matrix (BT.709 for most
    // HD recordings; swscale would assume BT.601) and its range. An
    // untagged stream keeps swscale's defaults.
    const AVPixFmtDescriptor *described = av_pix_fmt_desc_get(setup.format);
    int *inverse = nullptr, *table = nullptr;
    int sourceFull = 0, targetFull = 0, brightness = 0, contrast = 0, saturation = 0;
    if (described && !(described->flags & AV_PIX_FMT_FLAG_RGB)
        && sws_getColorspaceDetails(m_scaler.get(), &inverse, &sourceFull, &table, &targetFull, &brightness,
                                    &contrast, &saturation)
            >= 0) {
        const int *matrix = setup.colorSpace == AVCOL_SPC_UNSPECIFIED || setup.colorSpace == AVCOL_SPC_RGB
            ? inverse
            : sws_getCoefficients(setup.colorSpace);
        if (setup.fullRange)
            sourceFull = 1;
        sws_setColorspaceDetails(m_scaler.get(), matrix, sourceFull, table, targetFull, brightness, contrast,
                                 saturation);
    }
    return true;
}

QImage *FfmpegPictureConverter::canvasFor(QSize target, QImage::Format format)
{
    // A kept image nobody else holds any more is written again: a playing
    // video's frames come one after another at one size, and fresh memory
    // for each costs more than the conversion.
    for (QImage &kept : m_kept) {
        if (kept.size() == target && kept.format() == format && kept.isDetached())
            return &kept;
    }
    // swscale writes whole blocks of pixels: a row whose width is not a
    // multiple of the block is written past its end (into the next row, and
    // past the buffer on the last one). Scale into rows of a multiple of 16
    // pixels with a spare row; the image shows only the picture's part.
    const qsizetype stride = qsizetype((target.width() + 15) / 16 * 16) * 4;
    auto *buffer = static_cast<uint8_t *>(std::malloc(size_t(stride * (target.height() + 1))));
    if (!buffer)
        return nullptr;
    QImage image(buffer, target.width(), target.height(), stride, format, std::free, buffer);
    if (image.isNull()) {
        std::free(buffer);
        return nullptr;
    }
    QImage &slot = m_kept[m_nextKept];
    m_nextKept = (m_nextKept + 1) % m_kept.size();
    slot = std::move(image);
    return &slot;
}

QImage FfmpegPictureConverter::toImage(const FfmpegPicture &picture, QSize target)
{
    if (picture.size.isEmpty() || target.isEmpty() || !picture.planes[0])
        return {};
    if (!prepare({picture.size, picture.format, picture.colorSpace, picture.fullRange, target}))
        return {};
    // A picture without alpha is opaque 32-bit RGB, which is drawn (and
    // shown by the canvas) as it is, without a premultiplied copy.
    const AVPixFmtDescriptor *described = av_pix_fmt_desc_get(picture.format);
    const bool alpha = described && (described->flags & AV_PIX_FMT_FLAG_ALPHA);
    QImage *image = canvasFor(target, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!image)
        return {};
    // Held here alone: its pixels are written in place.
    uint8_t *buffer = image->bits();
    const qsizetype stride = image->bytesPerLine();
    uint8_t *planes[4] = {buffer, nullptr, nullptr, nullptr};
    int strides[4] = {int(stride), 0, 0, 0};
    const int rows = sws_scale(m_scaler.get(), picture.planes.data(), picture.strides.data(), 0,
                               picture.size.height(), planes, strides);
    if (rows <= 0)
        return {};
    // Packed RGB without alpha (RGB0 and the like) may leave anything in the
    // fourth byte, which 32-bit RGB holds at 0xff.
    if (described && (described->flags & AV_PIX_FMT_FLAG_RGB) && !alpha) {
        for (int y = 0; y < target.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(buffer + y * stride);
            for (int x = 0; x < target.width(); ++x)
                line[x] |= 0xff000000u;
        }
    }
    return *image;
}
