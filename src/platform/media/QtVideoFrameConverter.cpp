/*
 * Turns a QVideoFrame into a QImage by describing the frame's mapped planes as an FfmpegPicture
 * and passing them to FfmpegPictureConverter, after translating Qt's pixel format and colour space
 * into FFmpeg's. toImage() first checks that the pixel format has an FFmpeg match, that the plane
 * count agrees with FFmpeg's and that every plane's stride times rows fits inside its mapped
 * bytes. Any failed check gives a null image. A frame that was mapped is unmapped only after the
 * conversion has read it.
 */
#include "platform/media/QtVideoFrameConverter.h"
#include "platform/media/FfmpegPictureConverter.h"

#include <QVideoFrame>

#include <optional>

extern "C" {
#include <libavutil/common.h>
#include <libavutil/pixdesc.h>
}

namespace {

std::optional<AVPixelFormat> avFormat(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
        return AV_PIX_FMT_YUV420P;
    case QVideoFrameFormat::Format_YUV422P:
        return AV_PIX_FMT_YUV422P;
    case QVideoFrameFormat::Format_NV12:
        return AV_PIX_FMT_NV12;
    case QVideoFrameFormat::Format_NV21:
        return AV_PIX_FMT_NV21;
    case QVideoFrameFormat::Format_YUV420P10:
        return AV_PIX_FMT_YUV420P10;
    case QVideoFrameFormat::Format_P010:
        return AV_PIX_FMT_P010;
    case QVideoFrameFormat::Format_P016:
        return AV_PIX_FMT_P016;
    case QVideoFrameFormat::Format_ARGB8888:
        return AV_PIX_FMT_ARGB;
    case QVideoFrameFormat::Format_XRGB8888:
        // The X formats map to FFmpeg's 0 formats, whose padding byte is ignored rather than read
        // as alpha.
        return AV_PIX_FMT_0RGB;
    case QVideoFrameFormat::Format_BGRA8888:
        return AV_PIX_FMT_BGRA;
    case QVideoFrameFormat::Format_BGRX8888:
        return AV_PIX_FMT_BGR0;
    case QVideoFrameFormat::Format_ABGR8888:
        return AV_PIX_FMT_ABGR;
    case QVideoFrameFormat::Format_XBGR8888:
        return AV_PIX_FMT_0BGR;
    case QVideoFrameFormat::Format_RGBA8888:
        return AV_PIX_FMT_RGBA;
    case QVideoFrameFormat::Format_RGBX8888:
        return AV_PIX_FMT_RGB0;
    // Any other Qt format has no entry here, and toImage() returns a null image for it.
    default:
        return std::nullopt;
    }
}

// Back to the stream's own tag as the back end read it from the decoded
// frame: BT.601 stands for BT.470BG and SMPTE 170M (one matrix), BT.2020 for
// both of its kinds, "Adobe RGB" for an RGB stream. An untagged stream (and
// the rare matrices the back end does not name) stays untagged.
AVColorSpace avColorSpace(QVideoFrameFormat::ColorSpace space)
{
    switch (space) {
    case QVideoFrameFormat::ColorSpace_BT601:
        return AVCOL_SPC_SMPTE170M;
    case QVideoFrameFormat::ColorSpace_BT709:
        return AVCOL_SPC_BT709;
    case QVideoFrameFormat::ColorSpace_BT2020:
        return AVCOL_SPC_BT2020_NCL;
    case QVideoFrameFormat::ColorSpace_AdobeRgb:
        return AVCOL_SPC_RGB;
    case QVideoFrameFormat::ColorSpace_Undefined:
        break;
    }
    return AVCOL_SPC_UNSPECIFIED;
}

} // namespace

QtVideoFrameConverter::QtVideoFrameConverter()
    : m_converter(std::make_unique<FfmpegPictureConverter>())
{
}

QtVideoFrameConverter::~QtVideoFrameConverter() = default;

QImage QtVideoFrameConverter::toImage(QVideoFrame frame)
{
    const QVideoFrameFormat surface = frame.surfaceFormat();
    const std::optional<AVPixelFormat> format = avFormat(surface.pixelFormat());
    const AVPixFmtDescriptor *described = format ? av_pix_fmt_desc_get(*format) : nullptr;
    // Mapping is tried last, so a frame rejected for its format or size is never mapped and needs
    // no unmap before this return.
    if (!described || frame.size().isEmpty() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    FfmpegPicture picture;
    picture.size = frame.size();
    picture.format = *format;
    picture.colorSpace = avColorSpace(surface.colorSpace());
    // Any range but Full, Unknown included, is treated as limited (video) range.
    picture.fullRange = surface.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // A plane count other than FFmpeg's for the format leaves readable false and skips the loop,
    // for example 2 planes where YUV420P needs 3.
    bool readable = frame.planeCount() == av_pix_fmt_count_planes(*format);
    for (int i = 0; readable && i < frame.planeCount(); ++i) {
        // Every row swscale reads must lie inside what the mapping gives.
        const bool chroma = i == 1 || i == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(picture.size.height(), described->log2_chroma_h)
                                : picture.size.height();
        const int stride = frame.bytesPerLine(i);
        // The product is taken in qsizetype so that a large stride times rows cannot overflow int;
        // a failing plane's pointer is still stored, but readable stays false and stops the
        // conversion.
        readable = frame.bits(i) && stride > 0 && qsizetype(stride) * rows <= frame.mappedBytes(i);
        picture.planes[size_t(i)] = frame.bits(i);
        picture.strides[size_t(i)] = stride;
    }
    // The converter is asked for an image at the frame's own size.
    QImage image = readable ? m_converter->toImage(picture, picture.size) : QImage();
    // The plane pointers are valid only while the frame is mapped, so the unmap comes after the
    // converter has finished.
    frame.unmap();
    return image;
}

