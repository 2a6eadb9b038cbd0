// Writes the capture confirmation sound: a short two-part shutter click
// (the blades opening, then closing a moment later), 44.1 kHz mono, encoded
// as MP3 with libmp3lame. The samples come from a fixed formula and a fixed
// noise seed, and the encoder runs bit-exact, so every build writes the same
// file.
//   velmorax_sound_generator <output.mp3>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// One click: a burst of high-passed noise over a damped ring.
void addClick(std::vector<float> &samples, double start, double gain, double ringHz, uint32_t seed)
{
    uint32_t state = seed;
    double previousNoise = 0;
    const auto first = static_cast<size_t>(start * kSampleRate);
    for (size_t i = first; i < samples.size(); ++i) {
        const double t = double(i - first) / kSampleRate;
        state = state * 1664525u + 1013904223u;
        const double white = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
        const double noise = white - previousNoise; // a first-difference high pass
        previousNoise = white;
        const double burst = noise * std::exp(-t / 0.0035);
        const double ring = std::sin(2 * kPi * ringHz * t) * std::exp(-t / 0.009);
        const double thump = std::sin(2 * kPi * 180.0 * t) * std::exp(-t / 0.012);
        samples[i] += float(gain * (0.55 * burst + 0.35 * ring + 0.25 * thump));
    }
}

std::vector<float> synthesise()
{
    std::vector<float> samples(static_cast<size_t>(0.22 * kSampleRate), 0.0f);
    addClick(samples, 0.0, 1.0, 2100.0, 12345u);
    addClick(samples, 0.075, 0.7, 2700.0, 67890u);
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    for (float &s : samples)
        s = s / peak * 0.7f;
    // A short fade keeps the tail from ending in a step.
    const size_t fade = kSampleRate / 100;
    for (size_t i = 0; i < fade; ++i)
        samples[samples.size() - 1 - i] *= float(i) / float(fade);
    return samples;
}

int fail(const char *what, int code = 0)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code < 0)
        av_strerror(code, text, sizeof text);
    std::fprintf(stderr, "velmorax_sound_generator: %s%s%s\n", what, code < 0 ? ": " : "", text);
    return 1;
}

int sendAndWrite(AVCodecContext *codec, AVFormatContext *format, AVStream *stream, const AVFrame *frame, AVPacket *packet)
{
    int result = avcodec_send_frame(codec, frame);
    if (result < 0)
        return result;
    while ((result = avcodec_receive_packet(codec, packet)) >= 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format, packet);
        if (result < 0)
            return result;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

int encode(const std::string &path, const std::vector<float> &samples)
{
    const AVCodec *encoder = avcodec_find_encoder_by_name("libmp3lame");
    if (!encoder)
        return fail("this FFmpeg has no libmp3lame encoder");

    AVFormatContext *format = nullptr;
    int result = avformat_alloc_output_context2(&format, nullptr, "mp3", path.c_str());
    if (result < 0 || !format)
        return fail("no MP3 muxer", result);
    format->flags |= AVFMT_FLAG_BITEXACT;
    AVStream *stream = avformat_new_stream(format, nullptr);
    AVCodecContext *codec = avcodec_alloc_context3(encoder);
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    int status = 0;
    auto cleanup = [&] {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    };
    if (!stream || !codec || !frame || !packet) {
        cleanup();
        return fail("out of memory");
    }

    codec->sample_rate = kSampleRate;
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&codec->ch_layout, 1);
    codec->bit_rate = 128000;
    codec->time_base = AVRational{1, kSampleRate};
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if ((result = avcodec_open2(codec, encoder, nullptr)) < 0
        || (result = avcodec_parameters_from_context(stream->codecpar, codec)) < 0) {
        cleanup();
        return fail("the MP3 encoder refused its settings", result);
    }
    stream->time_base = codec->time_base;
    if ((result = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0
        || (result = avformat_write_header(format, nullptr)) < 0) {
        cleanup();
        return fail("the output file cannot be written", result);
    }

    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1152;
    for (size_t offset = 0; offset < samples.size() && status == 0; offset += size_t(frameSize)) {
        const int count = int(std::min(samples.size() - offset, size_t(frameSize)));
        av_frame_unref(frame);
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        frame->nb_samples = count;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if ((result = av_frame_get_buffer(frame, 0)) < 0) {
            status = fail("no frame buffer", result);
            break;
        }
        std::copy_n(samples.begin() + std::ptrdiff_t(offset), count, reinterpret_cast<float *>(frame->data[0]));
        frame->pts = std::int64_t(offset);
        if ((result = sendAndWrite(codec, format, stream, frame, packet)) < 0)
            status = fail("encoding failed", result);
    }
    if (status == 0 && (result = sendAndWrite(codec, format, stream, nullptr, packet)) < 0)
        status = fail("encoding failed", result);
    if (status == 0 && (result = av_write_trailer(format)) < 0)
        status = fail("the file could not be finished", result);
    cleanup();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmorax_sound_generator <output.mp3>\n");
        return 2;
    }
    const std::filesystem::path output(argv[1]);
    // Written beside the target first, so a failed run leaves no half file
    // that the build would take for finished.
    const std::filesystem::path partial = output.string() + ".partial";
    if (const int status = encode(partial.string(), synthesise()); status != 0) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return status;
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "velmorax_sound_generator: %s\n", error.message().c_str());
        return 1;
    }
    return 0;
}
