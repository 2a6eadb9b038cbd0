#pragma once

#include "platform/StillVideoWriter.h"

// StillVideoWriter on FFmpeg: libx264 in the MPEG-4 muxer, libswscale for the
// colour conversion.
//
// - The picture is laid over opaque black (the video has no alpha) and
//   converted to YUV once; that one frame is sent 90 times. The copy made
//   for the conversion is let go before encoding starts.
// - The video is always 4:2:0 (yuv420p), the only H.264 layout every browser,
//   phone and player decodes. 4:2:0 needs even sides, so an odd width or
//   height gets one more column or row repeating the edge pixels (an H.264
//   frame can only be cropped by whole 2-pixel chroma units).
// - The file is written under a temporary name in the target folder and
//   renamed over `path` at the end; on any failure the temporary file is
//   removed and whatever was at `path` stays.
// - Every FFmpeg call is checked; an error returns FFmpeg's own text.
class FfmpegStillVideoWriter : public StillVideoWriter
{
public:
    // Encoder settings. The defaults are what bench/video chose on the
    // 2880 × 1800 fixture against the ffmpeg command line with the same
    // settings: veryfast with the still-image tuning keeps x264's good intra
    // coding (CABAC, 8×8 transforms, deblocking) while every later frame is
    // skipped cheaply; a still needs no look-ahead and no B-frames, so the
    // look-ahead thread buffers nothing; three frame threads. Each further
    // thread, B-frame or look-ahead frame holds whole frames (about 45 MB
    // each at this size): 4 threads with 3 B-frames peaked at 514 MB, these
    // settings at 245 MB and about a quarter faster than two threads.
    struct Settings
    {
        QString preset = QStringLiteral("veryfast");
        QString tune = QStringLiteral("stillimage");
        int lookahead = 0;
        int threads = 3;
        int bframes = 0;
        // Frames buffered for x264's look-ahead thread; -1 leaves it to x264.
        int syncLookahead = 0;
    };

    FfmpegStillVideoWriter() = default;
    explicit FfmpegStillVideoWriter(Settings settings) : m_settings(std::move(settings)) {}

    QString write(const QImage &image, const QString &path) override;

    static constexpr int kFrameCount = 90;
    static constexpr int kFramesPerSecond = 30;

private:
    Settings m_settings;
};
