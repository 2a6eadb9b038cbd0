#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
class FfmpegPictureConverter;

// One local video file opened for decoding: its best video stream, a decoder
// for it and its frames one after another. Only the "file" protocol is
// opened, whatever the path's text looks like, and a picture larger than
// VideoFrameReader::maximumPixels is refused: before the decoder opens when
// the file's header says so (tooLarge()), and packet by packet when the
// stream announces larger pictures later on (those packets never reach the
// decoder, which would make its tables for that size first and refuse the
// picture only then). Every blocking read ends soon after `cancelled` is seen
// set. One thread at a time.
class FfmpegVideoDecoder
{
public:
    // `threads`: how many threads the decoder decodes with (each holds one
    // picture in the making).
    FfmpegVideoDecoder(const std::atomic_bool &cancelled, int threads);
    ~FfmpegVideoDecoder();
    FfmpegVideoDecoder(const FfmpegVideoDecoder &) = delete;
    FfmpegVideoDecoder &operator=(const FfmpegVideoDecoder &) = delete;

    // Opens the file; false for a file that is missing, unreadable, has no
    // video or whose pictures are too large (then tooLarge() says so).
    bool open(const QString &path);
    bool tooLarge() const { return m_tooLarge; }
    // The stream's picture size as its header gives it (before turning it upright).
    QSize codedSize() const { return m_codedSize; }

    // The stream's start plus `seconds`, in the stream's time base.
    int64_t timestampAfterStart(double seconds) const;
    // Moves to the last key frame at or before `timestamp` and forgets what
    // the decoder held. False when the file cannot seek.
    bool seek(int64_t timestamp);
    // The next decoded frame (valid until the next call), or null at the end
    // of the file, on a read error or once cancelled. Pictures the decoder
    // refuses are skipped.
    AVFrame *next();
    // A frame's time in seconds since the stream's start (its best guess).
    double secondsOf(const AVFrame *frame) const;

    // The frame turned upright as the file asks and scaled down (never up),
    // aspect kept, to fit a square of `maxDimension` pixels, in the
    // converter's colours; a null image when it cannot be converted.
    QImage picture(const AVFrame *frame, int maxDimension, FfmpegPictureConverter &converter) const;

private:
    // Whether the packet belongs to pictures over the limit, as the stream's
    // parser reads its headers.
    bool announcesTooLarge(const AVPacket *packet);

    struct FormatCloser
    {
        void operator()(AVFormatContext *context) const;
    };
    struct CodecFreer
    {
        void operator()(AVCodecContext *context) const;
    };
    struct FrameFreer
    {
        void operator()(AVFrame *frame) const;
    };
    struct PacketFreer
    {
        void operator()(AVPacket *packet) const;
    };
    struct ParserCloser
    {
        void operator()(AVCodecParserContext *parser) const;
    };

    const std::atomic_bool &m_cancelled;
    int m_threads;
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecFreer> m_decoder;
    // The stream's header parser (for codecs that have one) with a context
    // of its own, never opened.
    std::unique_ptr<AVCodecParserContext, ParserCloser> m_parser;
    std::unique_ptr<AVCodecContext, CodecFreer> m_parsing;
    std::unique_ptr<AVPacket, PacketFreer> m_packet;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    AVStream *m_stream = nullptr;
    int m_streamIndex = -1;
    // Clockwise quarter turns that make the pictures upright.
    int m_turns = 0;
    QSize m_codedSize;
    bool m_tooLarge = false;
    // The file has been read to its end; the decoder gives what it still holds.
    bool m_draining = false;
};
