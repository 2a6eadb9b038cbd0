/*
 * Writes one image as a short H.264 MP4 file. write() checks the image, copies it into an
 * even-sided premultiplied buffer (SourcePicture), reserves an empty hidden file beside the target
 * and passes both to encode(). encode() sets up libx264 and the MP4 muxer, converts the buffer to
 * YUV 4:2:0 once and frees it, then sends that one frame kFrameCount times, moving the encoder's
 * packets into the file after each send and after the final flush. Resources owns every FFmpeg
 * object, so any early return frees them. The temporary file replaces the target only after
 * encode() reports no error; otherwise it is unlinked.
 */
#include "platform/media/FfmpegStillVideoWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts the failing step's name before FFmpeg's message for the code; the buffer is zeroed first
// and is as large as FFmpeg's longest error text.
QString ffmpegError(const char *step, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromUtf8(text));
}

// Turns an errno value into the C library's message in the local 8-bit encoding; used for
// file-system failures and for a failed fill().
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The picture for the colour conversion: premultiplied, so that dropping the
// alpha byte leaves it over black, each side made even by repeating its last
// column or row, in rows aligned for swscale (which reads whole blocks of
// pixels and would read past rows of an odd length).
struct SourcePicture
{
    // Only data[0] is used, as one packed 0RGB32 plane; release() frees the whole allocation
    // through that pointer.
    uint8_t *data[4] = {};
    int linesize[4] = {};
    int width = 0, height = 0;

    ~SourcePicture() { release(); }
    void release() { av_freep(&data[0]); }

    bool fill(const QImage &image)
    {
        // Opaque RGB32 has the same bytes as its premultiplied form: no copy.
        const QImage source = image.format() == QImage::Format_RGB32
            ? image
            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int w = source.width(), h = source.height();
        // An odd side is rounded up by one: a width of 1001 becomes 1002, while 1000 stays 1000.
        width = w + (w & 1);
        height = h + (h & 1);
        // One row more than `height` is allocated and never written, leaving room for swscale's
        // reads past the last row. With alignment 64 each line is padded to a multiple of 64
        // bytes, so linesize[0] can be larger than width * 4.
        if (av_image_alloc(data, linesize, width, height + 1, AV_PIX_FMT_0RGB32, 64) < 0)
            return false;
        for (int y = 0; y < height; ++y) {
            // A row past the image (only the padding row when h is odd) repeats the last source
            // row: h = 5 gives height 6, and row 5 copies row 4.
            const auto *from = reinterpret_cast<const quint32 *>(source.constScanLine(std::min(y, h - 1)));
            auto *to = reinterpret_cast<quint32 *>(data[0] + size_t(y) * linesize[0]);
            // Only the w real pixels are copied, at 4 bytes each.
            std::memcpy(to, from, size_t(w) * 4);
            // With an odd width, the extra column takes the row's last pixel, so the edge is
            // repeated instead of left blank.
            if (width != w)
                to[w] = from[w - 1];
        }
        return true;
    }
};

// A new, empty file beside the target, named after it, with the mode a new
// file of this user gets (or the mode of the file it will replace).
QString reserveTemporaryFile(const QString &path, QString *error)
{
    const QFileInfo target(path);
    struct stat existing;
    // When stat succeeds a file already exists at `path`, and its mode is later copied onto the
    // temporary so that the rename keeps that file's permissions.
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &existing) == 0;
    // Up to 100 random names are tried. A name that already exists (EEXIST) moves on to the next
    // try, and any other open error ends the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For /x/movie.mp4 a candidate looks like /x/.movie.mp4.0000abcd.part: hidden, in the same
        // folder so the final rename stays on one file system, with the random 32-bit number
        // written as 8 hex digits.
        const QString candidate = target.absoluteDir().filePath(
            QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                       QLatin1Char('0')));
        const QByteArray name = QFile::encodeName(candidate);
        // O_EXCL makes the create fail if the name exists, so two writers never share one
        // temporary. The mode 0666 is reduced by the process umask, which gives the usual mode of
        // a new file.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = systemError(errno);
            return {};
        }
        // Only the permission, setuid, setgid and sticky bits (07777) of the file being replaced
        // are copied.
        if (replacing)
            ::fchmod(fd, existing.st_mode & 07777);
        ::close(fd);
        // The file is left empty and closed here; encode() opens it again by name through
        // avio_open.
        return candidate;
    }
    *error = systemError(EEXIST);
    return {};
}

// Holds every FFmpeg object encode() makes, so each of encode()'s many early returns frees
// whatever has been set up so far.
struct Resources
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;

    ~Resources()
    {
        if (format) {
            // pb is set only after avio_open succeeds. A failure after that point is closed here,
            // while a successful run closes pb itself, which leaves it null.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
        avcodec_free_context(&codec);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
    }
};

// Moves every packet the encoder has ready into the file.
int drainPackets(Resources &r, AVStream *stream)
{
    for (;;) {
        // EAGAIN means the encoder wants more input and EOF means it is fully flushed; both end
        // the drain without an error.
        int result = avcodec_receive_packet(r.codec, r.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return 0;
        if (result < 0)
            return result;
        // Every frame lasts one tick; the muxer takes the last sample's
        // length from here, so the file lasts 90/30 s.
        if (r.packet->duration <= 0)
            r.packet->duration = 1;
        // Packets carry times in the codec's 1/30 base, which are rescaled to the stream's base
        // because the muxer may change that base when it writes the header.
        av_packet_rescale_ts(r.packet, r.codec->time_base, stream->time_base);
        r.packet->stream_index = stream->index;
        result = av_interleaved_write_frame(r.format, r.packet);
        // The unref leaves the packet blank for the next receive, whether or not the write
        // succeeded.
        av_packet_unref(r.packet);
        if (result < 0)
            return result;
    }
}

// Returns an empty string on success, or the message of the first step that failed. The picture's
// buffer is released partway through.
QString encode(SourcePicture &picture, const QString &file, const FfmpegStillVideoWriter::Settings &settings)
{
    Resources r;
    const QByteArray fileName = QFile::encodeName(file);
    // The sizes come from the padded picture, so both are even, as 4:2:0 needs.
    const int width = picture.width, height = picture.height;

    const AVCodec *h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264)
        return QStringLiteral("The H.264 encoder libx264 is not available.");
    // The muxer is named as "mp4" and not guessed from the file name, because the temporary file
    // ends in .part.
    int result = avformat_alloc_output_context2(&r.format, nullptr, "mp4", fileName.constData());
    if (result < 0 || !r.format)
        return ffmpegError("MPEG-4 muxer", result < 0 ? result : AVERROR(ENOMEM));
    AVStream *stream = avformat_new_stream(r.format, nullptr);
    r.codec = avcodec_alloc_context3(h264);
    r.frame = av_frame_alloc();
    r.packet = av_packet_alloc();
    if (!stream || !r.codec || !r.frame || !r.packet)
        return ffmpegError("allocation", AVERROR(ENOMEM));

    r.codec->width = width;
    r.codec->height = height;
    r.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    r.codec->time_base = AVRational{1, FfmpegStillVideoWriter::kFramesPerSecond};
    r.codec->framerate = AVRational{FfmpegStillVideoWriter::kFramesPerSecond, 1};
    r.codec->sample_aspect_ratio = AVRational{1, 1};
    // Limited-range BT.709 is declared, which matches what the swscale setup below writes.
    r.codec->color_range = AVCOL_RANGE_MPEG;
    r.codec->colorspace = AVCOL_SPC_BT709;
    r.codec->color_primaries = AVCOL_PRI_BT709;
    r.codec->color_trc = AVCOL_TRC_BT709;
    r.codec->thread_count = settings.threads;
    r.codec->max_b_frames = settings.bframes;
    // MP4 asks for global headers, so the encoder puts its parameter sets in extradata, which
    // avcodec_parameters_from_context then copies to the stream.
    if (r.format->oformat->flags & AVFMT_GLOBALHEADER)
        r.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary *options = nullptr;
    // An empty preset or tune, or a negative look-ahead, leaves x264's own default. The dictionary
    // is freed after the open whatever the encoder took from it.
    if (!settings.preset.isEmpty())
        av_dict_set(&options, "preset", settings.preset.toLatin1().constData(), 0);
    if (!settings.tune.isEmpty())
        av_dict_set(&options, "tune", settings.tune.toLatin1().constData(), 0);
    if (settings.lookahead >= 0)
        av_dict_set_int(&options, "rc-lookahead", settings.lookahead, 0);
    // sync-lookahead is passed through x264-params as key=value text, such as "sync-lookahead=0"
    // with the default settings.
    if (settings.syncLookahead >= 0)
        av_dict_set(&options, "x264-params",
                    QByteArray("sync-lookahead=" + QByteArray::number(settings.syncLookahead)).constData(), 0);
    result = avcodec_open2(r.codec, h264, &options);
    av_dict_free(&options);
    if (result < 0)
        return ffmpegError("H.264 encoder", result);
    // This must come after avcodec_open2, so that the stream gets the extradata the opened encoder
    // made.
    result = avcodec_parameters_from_context(stream->codecpar, r.codec);
    if (result < 0)
        return ffmpegError("stream parameters", result);
    stream->time_base = r.codec->time_base;
    stream->avg_frame_rate = r.codec->framerate;

    // The one frame, converted once.
    r.frame->format = AV_PIX_FMT_YUV420P;
    r.frame->width = width;
    r.frame->height = height;
    // Alignment 0 lets FFmpeg choose a suitable alignment itself.
    result = av_frame_get_buffer(r.frame, 0);
    if (result < 0)
        return ffmpegError("frame", result);
    // The size in and out is the same: the sides are already even, so swscale only changes the
    // colour layout here.
    r.scaler = sws_getContext(width, height, AV_PIX_FMT_0RGB32, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!r.scaler)
        return QStringLiteral("The colour conversion could not be set up.");
    // The source is read as full-range RGB (1) and written as limited-range BT.709 (0). Brightness
    // 0, and contrast and saturation of 1 << 16 (1.0 in 16.16 fixed point), leave the picture's
    // tones as they are.
    sws_setColorspaceDetails(r.scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
                             0, 1 << 16, 1 << 16);
    // sws_scale returns the number of output rows it wrote, so anything other than height means
    // the conversion did not finish.
    result = sws_scale(r.scaler, picture.data, picture.linesize, 0, height, r.frame->data, r.frame->linesize);
    if (result != height)
        return QStringLiteral("The colour conversion failed.");
    // Only the converted frame is needed from here on, while the encoder
    // holds its own frames.
    picture.release();

    // The file is opened only after every step that can fail without touching it.
    result = avio_open(&r.format->pb, fileName.constData(), AVIO_FLAG_WRITE);
    if (result < 0)
        return ffmpegError("open", result);
    result = avformat_write_header(r.format, nullptr);
    if (result < 0)
        return ffmpegError("MPEG-4 header", result);

    // The encoder copies the picture on each send, so the same frame serves
    // every time stamp.
    for (int index = 0; index < FfmpegStillVideoWriter::kFrameCount; ++index) {
        // Timestamps 0 to 89 in the 1/30 base give 30 frames a second over 3 seconds.
        r.frame->pts = index;
        result = avcodec_send_frame(r.codec, r.frame);
        if (result < 0)
            return ffmpegError("H.264 encoder", result);
        result = drainPackets(r, stream);
        if (result < 0)
            return ffmpegError("writing", result);
    }
    // A null frame starts the flush, after which drainPackets collects the delayed packets until
    // EOF.
    result = avcodec_send_frame(r.codec, nullptr);
    if (result < 0)
        return ffmpegError("H.264 encoder", result);
    result = drainPackets(r, stream);
    if (result < 0)
        return ffmpegError("writing", result);
    result = av_write_trailer(r.format);
    if (result < 0)
        return ffmpegError("MPEG-4 trailer", result);
    // The close is checked, so that a failure to write the last buffered bytes fails the whole
    // write and the rename never happens.
    result = avio_closep(&r.format->pb);
    if (result < 0)
        return ffmpegError("closing", result);
    return {};
}

} // namespace

QString FfmpegStillVideoWriter::write(const QImage &image, const QString &path)
{
    // An empty image is refused before anything is allocated or any file is created.
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QStringLiteral("There is no picture to write.");
    SourcePicture picture;
    // fill() can only fail by allocation, so the failure is reported as ENOMEM.
    if (!picture.fill(image))
        return systemError(ENOMEM);

    QString error;
    const QString temporary = reserveTemporaryFile(path, &error);
    if (temporary.isEmpty())
        return error;
    const QByteArray temporaryName = QFile::encodeName(temporary);
    error = encode(picture, temporary, m_settings);
    // The rename runs only after a clean encode, and it replaces `path` in one step, so a reader
    // sees either the old file or the whole new one.
    if (error.isEmpty() && ::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0)
        error = systemError(errno);
    // Any failure, in encode() or in the rename, removes the temporary file so that no hidden
    // .part file is left behind.
    if (!error.isEmpty())
        ::unlink(temporaryName.constData());
    return error;
}
