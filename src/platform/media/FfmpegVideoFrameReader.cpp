#include "platform/media/FfmpegVideoFrameReader.h"
#include "platform/media/FfmpegPictureConverter.h"

#include <QFile>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace {

// The frame shown for a video: 60/600 s.
constexpr double kFrameTime = 0.1;

int interruptRequested(void *opaque)
{
    return static_cast<const std::atomic_bool *>(opaque)->load() ? 1 : 0;
}

struct FormatCloser
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFreer
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFreer
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// Clockwise quarter turns that make the stream upright, from its display
// matrix (av_display_rotation_get gives the counter-clockwise angle the
// matrix applies; undoing it turns the picture the other way).
int uprightQuarterTurns(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return 0;
    const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t *>(data));
    if (!std::isfinite(angle))
        return 0;
    const long turns = std::lround(angle / 90.0);
    return int(((turns % 4) + 4) % 4);
}

QImage scaledFrame(const AVFrame *frame, QSize target)
{
    FfmpegPicture picture;
    for (int i = 0; i < 4; ++i) {
        picture.planes[size_t(i)] = frame->data[i];
        picture.strides[size_t(i)] = frame->linesize[i];
    }
    picture.size = QSize(frame->width, frame->height);
    picture.format = AVPixelFormat(frame->format);
    picture.colorSpace = frame->colorspace;
    picture.fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    return FfmpegPictureConverter().toImage(picture, target);
}

} // namespace

QImage FfmpegVideoFrameReader::decodeFirstFrame(const QString &path, int maxDimension,
                                                const std::atomic_bool &cancelled)
{
    if (path.isEmpty() || maxDimension <= 0 || cancelled)
        return {};
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return {};
    raw->interrupt_callback.callback = interruptRequested;
    raw->interrupt_callback.opaque = const_cast<std::atomic_bool *>(&cancelled);
    // A path is a file: "file:" keeps a name such as "concat:…" or "http:…"
    // from choosing another protocol, and the whitelist keeps a playlist
    // inside the file from reaching anything else.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return {}; // avformat_open_input freed the context
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0 || cancelled)
        return {};

    const AVCodec *codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec)
        return {};
    AVStream *stream = format->streams[streamIndex];
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return {};
    decoder->thread_count = 2;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};

    const AVRational base = stream->time_base;
    // 0.1 s after the stream's own start (its first timestamp need not be 0).
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t wanted = start + av_rescale_q(llround(kFrameTime * AV_TIME_BASE), AV_TIME_BASE_Q, base);
    // A file that cannot seek is read from its start.
    av_seek_frame(format.get(), streamIndex, wanted, AVSEEK_FLAG_BACKWARD);

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameFreer> kept(av_frame_alloc());
    if (!packet || !frame || !kept)
        return {};
    bool haveFrame = false, reached = false, draining = false;
    while (!reached && !cancelled) {
        if (!draining) {
            const int read = av_read_frame(format.get(), packet.get());
            if (read < 0) {
                if (cancelled)
                    return {};
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                if (packet->stream_index == streamIndex)
                    avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        int got;
        while ((got = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            av_frame_unref(kept.get());
            av_frame_move_ref(kept.get(), frame.get());
            haveFrame = true;
            const int64_t pts = kept->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE || pts >= wanted) {
                reached = true;
                break;
            }
        }
        if (draining && got == AVERROR_EOF)
            break;
        if (draining && got == AVERROR(EAGAIN))
            break;
    }
    if (cancelled || !haveFrame || kept->width <= 0 || kept->height <= 0)
        return {};

    const int turns = uprightQuarterTurns(stream);
    const bool sideways = turns % 2 == 1;
    const double uprightW = sideways ? kept->height : kept->width;
    const double uprightH = sideways ? kept->width : kept->height;
    const double factor = std::min(1.0, maxDimension / std::max(uprightW, uprightH));
    const int outW = std::max(1, int(std::lround(uprightW * factor)));
    const int outH = std::max(1, int(std::lround(uprightH * factor)));
    QImage image = scaledFrame(kept.get(), sideways ? QSize(outH, outW) : QSize(outW, outH));
    if (image.isNull() || turns == 0)
        return image;
    return image.transformed(QTransform().rotate(90.0 * turns));
}

QImage FfmpegVideoFrameReader::firstFrame(const QString &path, int maxDimension,
                                          std::chrono::milliseconds timeout)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        QImage image;
        std::atomic_bool cancelled{false};
    };
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, path, maxDimension] {
            QImage image = decodeFirstFrame(path, maxDimension, shared->cancelled);
            std::lock_guard lock(shared->mutex);
            shared->image = std::move(image);
            shared->done = true;
            shared->answered.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return {};
    }
    std::unique_lock lock(shared->mutex);
    if (!shared->answered.wait_for(lock, timeout, [&] { return shared->done; })) {
        shared->cancelled = true;
        return {};
    }
    return shared->image;
}
