/*
 * Makes a still image for a video. decodeFirstFrame seeks towards kFrameTime, keeps the first
 * frame at or past that time (or the last frame decoded) and scales it. still() runs
 * decodeFirstFrame on a detached thread and waits at most `timeout` for its answer. Shared lives
 * in a shared_ptr so the worker can finish after still() has returned; on a timeout still() sets
 * the cancel flag, which ends the decoder's blocking reads, and returns an empty Still.
 */
#include "platform/media/FfmpegVideoFrameReader.h"
#include "platform/media/FfmpegPictureConverter.h"
#include "platform/media/FfmpegVideoDecoder.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// The frame shown for a video: 60/600 s.
constexpr double kFrameTime = 0.1;

struct FrameFreer
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};

} // namespace

VideoFrameReader::Still FfmpegVideoFrameReader::decodeFirstFrame(const QString &path, int maxDimension,
                                                                  const std::atomic_bool &cancelled)
{
    if (path.isEmpty() || maxDimension <= 0 || cancelled)
        return {};
    FfmpegVideoDecoder decoder(cancelled, 2);
    // A file refused as too large reports its coded size together with a null image.
    if (!decoder.open(path))
        return {QImage(), decoder.tooLarge() ? decoder.codedSize() : QSize()};
    // A file that cannot seek is read from its start.
    const int64_t wanted = decoder.timestampAfterStart(kFrameTime);
    // The result is ignored: when seeking fails, reading starts from the beginning of the file.
    decoder.seek(wanted);

    std::unique_ptr<AVFrame, FrameFreer> kept(av_frame_alloc());
    if (!kept)
        return {};
    bool haveFrame = false;
    // Each frame is moved into `kept` because next() reuses its own frame. The loop stops at the
    // first frame at or past the wanted time, or at one without a timestamp; otherwise the last
    // frame of the file is used.
    while (AVFrame *frame = decoder.next()) {
        av_frame_unref(kept.get());
        av_frame_move_ref(kept.get(), frame);
        haveFrame = true;
        const int64_t pts = kept->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE || pts >= wanted)
            break;
    }
    if (cancelled || !haveFrame)
        return {};
    FfmpegPictureConverter converter;
    return {decoder.picture(kept.get(), maxDimension, converter), QSize()};
}

VideoFrameReader::Still FfmpegVideoFrameReader::still(const QString &path, int maxDimension,
                                                       std::chrono::milliseconds timeout)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        Still still;
        std::atomic_bool cancelled{false};
    };
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, path, maxDimension] {
            Still decoded = decodeFirstFrame(path, maxDimension, shared->cancelled);
            std::lock_guard lock(shared->mutex);
            shared->still = std::move(decoded);
            shared->done = true;
            shared->answered.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return {};
    }
    std::unique_lock lock(shared->mutex);
    // wait_for with a predicate returns false only when the timeout passes with done still unset.
    if (!shared->answered.wait_for(lock, timeout, [&] { return shared->done; })) {
        shared->cancelled = true;
        return {};
    }
    return shared->still;
}
