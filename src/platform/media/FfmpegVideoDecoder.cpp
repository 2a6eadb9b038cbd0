/*
 * Implements FfmpegVideoDecoder. open() builds a format context limited to the file protocol, with
 * an interrupt callback that reads the shared cancel flag, then picks the best video stream, opens
 * a decoder for it and, where the codec has one, a parser that is used only to read picture sizes
 * from headers. The size limit is checked on stream headers before probing, on the chosen stream
 * after probing, and in next() on each packet through the parser and on each decoded frame. next()
 * reads packets and pulls frames, finally flushing the decoder, and seek() clears that flush
 * state. The other methods return early until open() has succeeded.
 */
#include "platform/media/FfmpegVideoDecoder.h"

#include "platform/VideoFrameReader.h"
#include "platform/media/FfmpegPictureConverter.h"

#include <QFile>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace {

// FFmpeg calls this during blocking I/O, and a nonzero return aborts the operation, so setting the
// flag ends a pending read.
int interruptRequested(void *opaque)
{
    return static_cast<const std::atomic_bool *>(opaque)->load() ? 1 : 0;
}

// Clockwise quarter turns that make the stream upright, from its display
// matrix (av_display_rotation_get gives the counter-clockwise angle the
// matrix applies; undoing it turns the picture the other way).
int uprightQuarterTurns(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // A display matrix holds nine 32-bit values; side data that is missing or shorter means no
    // turn.
    if (!data || size < 9 * sizeof(int32_t))
        return 0;
    const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t *>(data));
    // A non-finite angle is treated as no turn.
    if (!std::isfinite(angle))
        return 0;
    // The angle is rounded to whole quarter turns and folded into 0 to 3: -90 gives turns = -1,
    // and ((-1 % 4) + 4) % 4 = 3, the same as 270.
    const long turns = std::lround(angle / 90.0);
    return int(((turns % 4) + 4) % 4);
}

bool overLimit(int width, int height)
{
    // The product is taken in 64 bits, so a header size such as 65536 × 65536 cannot overflow int.
    return qint64(width) * qint64(height) > VideoFrameReader::maximumPixels;
}

} // namespace

// The deleters let the unique_ptr members free each object through FFmpeg's own functions;
// avformat_close_input also closes the file the open made.
void FfmpegVideoDecoder::FormatCloser::operator()(AVFormatContext *context) const
{
    avformat_close_input(&context);
}

void FfmpegVideoDecoder::CodecFreer::operator()(AVCodecContext *context) const
{
    avcodec_free_context(&context);
}

void FfmpegVideoDecoder::FrameFreer::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

void FfmpegVideoDecoder::PacketFreer::operator()(AVPacket *packet) const
{
    av_packet_free(&packet);
}

void FfmpegVideoDecoder::ParserCloser::operator()(AVCodecParserContext *parser) const
{
    av_parser_close(parser);
}

// A thread count below 1 is raised to 1.
FfmpegVideoDecoder::FfmpegVideoDecoder(const std::atomic_bool &cancelled, int threads)
    : m_cancelled(cancelled)
    , m_threads(std::max(1, threads))
{
}

FfmpegVideoDecoder::~FfmpegVideoDecoder() = default;

bool FfmpegVideoDecoder::open(const QString &path)
{
    if (path.isEmpty() || m_cancelled)
        return false;
    // The context is allocated here, not by avformat_open_input, so that the interrupt callback is
    // already in place for the open's own reads.
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return false;
    raw->interrupt_callback.callback = interruptRequested;
    // The opaque pointer has no const; interruptRequested only loads the flag through it.
    raw->interrupt_callback.opaque = const_cast<std::atomic_bool *>(&m_cancelled);
    // A path is a file: "file:" keeps a name such as "concat:…" or "http:…"
    // from choosing another protocol, and the whitelist keeps a playlist
    // inside the file from reaching anything else.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false; // avformat_open_input freed the context
    m_format.reset(raw);

    // Streams whose header already gives pictures over the limit are not
    // even looked into: that decodes a picture, and a decoder makes its
    // tables for a picture's size before it refuses the picture.
    QSize refused;
    bool usable = false;
    // Every video stream over the limit is marked discarded so that probing skips it, and the
    // first such size is kept for codedSize().
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream *stream = m_format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (overLimit(stream->codecpar->width, stream->codecpar->height)) {
            stream->discard = AVDISCARD_ALL;
            if (!refused.isValid())
                refused = QSize(stream->codecpar->width, stream->codecpar->height);
        } else {
            usable = true;
        }
    }
    // Only when every video stream is too large does open() fail with tooLarge set. A file with no
    // video streams at all goes on, and fails later without tooLarge.
    if (refused.isValid() && !usable) {
        m_codedSize = refused;
        m_tooLarge = true;
        return false;
    }

    // Looking for the other streams' parameters may decode a picture or two:
    // on one thread, and none over the limit.
    std::vector<AVDictionary *> probing(m_format->nb_streams, nullptr);
    for (AVDictionary *&stream : probing) {
        av_dict_set(&stream, "threads", "1", 0);
        av_dict_set_int(&stream, "max_pixels", VideoFrameReader::maximumPixels, 0);
    }
    const int found = avformat_find_stream_info(m_format.get(), probing.empty() ? nullptr : probing.data());
    // The dictionaries are freed whatever the probe took from them.
    for (AVDictionary *&stream : probing)
        av_dict_free(&stream);
    if (found < 0 || m_cancelled)
        return false;

    const AVCodec *codec = nullptr;
    m_streamIndex = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || !codec)
        return false;
    m_stream = m_format->streams[m_streamIndex];
    m_codedSize = QSize(m_stream->codecpar->width, m_stream->codecpar->height);
    // The size is checked again because probing can fill in or change the size the header gave.
    if (overLimit(m_codedSize.width(), m_codedSize.height())) {
        m_tooLarge = true;
        return false;
    }
    m_turns = uprightQuarterTurns(m_stream);

    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), m_stream->codecpar) < 0)
        return false;
    m_decoder->thread_count = m_threads;
    // A stream whose pictures grow past the limit later on gets its larger
    // pictures refused by the decoder instead of allocated.
    m_decoder->max_pixels = VideoFrameReader::maximumPixels;
    if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0)
        return false;
    // For a codec without a parser m_parser stays null, and announcesTooLarge() then lets every
    // packet through.
    m_parser.reset(av_parser_init(codec->id));
    if (m_parser) {
        // The flag tells the parser that each input is one whole frame, so it reads the headers
        // without joining packets together.
        m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        // The parser gets a context of its own, so reading headers never changes the decoder's
        // state.
        m_parsing.reset(avcodec_alloc_context3(codec));
        if (!m_parsing || avcodec_parameters_to_context(m_parsing.get(), m_stream->codecpar) < 0)
            return false;
    }
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    return m_packet && m_frame;
}

int64_t FfmpegVideoDecoder::timestampAfterStart(double seconds) const
{
    if (!m_stream)
        return 0;
    // The stream's first timestamp need not be 0.
    const int64_t start = m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0;
    // The seconds go through AV_TIME_BASE units first: 0.1 s becomes 100000 µs, which in a 1/90000
    // time base adds 9000 ticks to the start.
    return start + av_rescale_q(llround(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, m_stream->time_base);
}

bool FfmpegVideoDecoder::seek(int64_t timestamp)
{
    if (!m_decoder)
        return false;
    // AVSEEK_FLAG_BACKWARD lands on a key frame at or before the timestamp, so decoding forward
    // from there can reach it.
    if (av_seek_frame(m_format.get(), m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // The flush drops frames decoded from before the seek, and clearing m_draining lets next()
    // read packets again after an earlier end of file.
    avcodec_flush_buffers(m_decoder.get());
    m_draining = false;
    return true;
}

AVFrame *FfmpegVideoDecoder::next()
{
    if (!m_decoder)
        return nullptr;
    // The previous frame is dropped first, which is why a returned frame is valid only until the
    // next call.
    av_frame_unref(m_frame.get());
    while (!m_cancelled) {
        const int got = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (got >= 0) {
            // A decoded frame over the limit is dropped, and the loop asks for the next one.
            if (!overLimit(m_frame->width, m_frame->height))
                return m_frame.get();
            av_frame_unref(m_frame.get());
            continue;
        }
        if (got == AVERROR_EOF || (m_draining && got == AVERROR(EAGAIN)))
            return nullptr;
        if (m_draining)
            return nullptr;
        const int read = av_read_frame(m_format.get(), m_packet.get());
        // A read stopped by the cancel flag ends at once. Any other end of input sends the flush
        // (a null packet), so the decoder hands out the frames it still holds.
        if (read < 0) {
            if (m_cancelled)
                return nullptr;
            m_draining = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        // Packets of other streams, and packets whose headers announce pictures over the limit,
        // never reach the decoder.
        if (m_packet->stream_index == m_streamIndex && !announcesTooLarge(m_packet.get()))
            avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }
    return nullptr;
}

bool FfmpegVideoDecoder::announcesTooLarge(const AVPacket *packet)
{
    if (!m_parser)
        return false;
    uint8_t *parsed = nullptr;
    int parsedSize = 0;
    // The parser sees every packet of the chosen stream in order, so the size it keeps follows the
    // stream's headers.
    av_parser_parse2(m_parser.get(), m_parsing.get(), &parsed, &parsedSize, packet->data, packet->size, packet->pts,
                     packet->dts, packet->pos);
    // The parser keeps the size of the last header it read.
    return overLimit(m_parser->width, m_parser->height) || overLimit(m_parser->coded_width, m_parser->coded_height);
}

double FfmpegVideoDecoder::secondsOf(const AVFrame *frame) const
{
    if (!m_stream || !frame || frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return 0;
    const int64_t start = m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0;
    // The result is measured from the stream's start: a timestamp of 4500 with a start of 1500 in
    // 1/90000 gives (4500 − 1500) / 90000 ≈ 0.033 s.
    return double(frame->best_effort_timestamp - start) * av_q2d(m_stream->time_base);
}

QImage FfmpegVideoDecoder::picture(const AVFrame *frame, int maxDimension, FfmpegPictureConverter &converter) const
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || maxDimension <= 0)
        return {};
    // An odd number of quarter turns swaps width and height.
    const bool sideways = m_turns % 2 == 1;
    const double uprightW = sideways ? frame->height : frame->width;
    const double uprightH = sideways ? frame->width : frame->height;
    // A 1920 × 1080 frame with one quarter turn is 1080 × 1920 upright, so maxDimension 480 gives
    // a factor of 0.25 and a size of 270 × 480. A frame already smaller than maxDimension keeps a
    // factor of 1.
    const double factor = std::min(1.0, maxDimension / std::max(uprightW, uprightH));
    const int outW = std::max(1, int(std::lround(uprightW * factor)));
    const int outH = std::max(1, int(std::lround(uprightH * factor)));

    FfmpegPicture source;
    for (size_t i = 0; i < 4; ++i) {
        source.planes[i] = frame->data[i];
        source.strides[i] = frame->linesize[i];
    }
    source.size = QSize(frame->width, frame->height);
    source.format = AVPixelFormat(frame->format);
    source.colorSpace = frame->colorspace;
    source.fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    // Scaled while converted: nothing of the source's full size is made.
    const QImage image = converter.toImage(source, sideways ? QSize(outH, outW) : QSize(outW, outH));
    if (image.isNull() || m_turns == 0)
        return image;
    // In Qt's y-down image space a positive angle turns clockwise, which matches m_turns.
    return image.transformed(QTransform().rotate(90.0 * m_turns));
}
