#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct SwsContext;

// One picture in memory as FFmpeg lays it out: its planes (one for packed
// RGB, two for NV12, three for planar YUV) with their line strides in bytes,
// its size, its pixel format and how its YUV values turn into colours.
struct FfmpegPicture
{
    std::array<const uint8_t *, 4> planes{};
    std::array<int, 4> strides{};
    QSize size;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    // The matrix as the stream declares it; unspecified (and RGB) keep
    // swscale's default.
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    // Full range (0–255) as declared; the YUVJ formats are full by themselves.
    bool fullRange = false;
};

// Turns pictures into RGB images on the CPU with swscale: the one conversion
// behind the export's poster frame and the canvas's playing video, so both
// show a stream in the same colours. Keeps its swscale context while size,
// format and colours stay the same (a playing video's frames), and writes
// into an image it made before once every copy of it handed out is gone.
// One thread at a time.
class FfmpegPictureConverter
{
public:
    FfmpegPictureConverter();
    ~FfmpegPictureConverter();
    FfmpegPictureConverter(const FfmpegPictureConverter &) = delete;
    FfmpegPictureConverter &operator=(const FfmpegPictureConverter &) = delete;

    // The picture scaled to `target` (bicubic) as an RGB32 image, or ARGB32
    // for a format with alpha; a null image for a format or size swscale
    // does not take. Scaling while converting: nothing of the source's size
    // is made.
    QImage toImage(const FfmpegPicture &picture, QSize target);

private:
    struct Setup
    {
        QSize size;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
        bool fullRange = false;
        QSize target;
        bool operator==(const Setup &) const = default;
    };
    bool prepare(const Setup &setup);
    QImage *canvasFor(QSize target, QImage::Format format);

    struct ScaleFreer
    {
        void operator()(SwsContext *context) const;
    };
    std::unique_ptr<SwsContext, ScaleFreer> m_scaler;
    Setup m_setup;
    // The last images made, written again once nobody else holds them.
    std::array<QImage, 3> m_kept;
    size_t m_nextKept = 0;
};
