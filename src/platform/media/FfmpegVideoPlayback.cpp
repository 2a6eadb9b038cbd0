#include "platform/media/FfmpegVideoPlayback.h"

#include "platform/VideoFrameReader.h"
#include "platform/media/FfmpegPictureConverter.h"
#include "platform/media/FfmpegVideoDecoder.h"

#include <QImage>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Decoding threads per file. Each holds pictures of the file's full size of
// its own (about 20 MB more a thread for 4K video); two keep up with 4K at 30
// frames a second on an ordinary machine.
constexpr int kDecodingThreads = 2;

// A frame due this much earlier than it is ready: the decoder fell behind,
// and the video goes on from this frame instead of racing to catch up.
constexpr std::chrono::milliseconds kLate{100};

} // namespace

struct FfmpegVideoPlayback::Session
{
    explicit Session(const QString &file, FfmpegVideoPlayback *player) : path(file), owner(player) {}

    const QString path;
    std::mutex mutex;
    std::condition_variable changed;
    // Read by FFmpeg's interrupt callback too: a stopped session's reads end.
    std::atomic_bool stopped{false};
    bool playing = false;
    bool rewind = false;
    // Until stopped: the player news go to (on the main thread).
    FfmpegVideoPlayback *owner = nullptr;
    // The newest picture not taken by the main thread yet, and whether the
    // main thread has been asked to take it.
    QImage waiting;
    bool posted = false;
};

FfmpegVideoPlayback::FfmpegVideoPlayback() : m_receiver(std::make_unique<QObject>()) {}

FfmpegVideoPlayback::~FfmpegVideoPlayback()
{
    stop();
}

void FfmpegVideoPlayback::setListeners(std::function<void(const QImage &)> frameChanged,
                                       std::function<void()> endReached)
{
    m_frameChanged = std::move(frameChanged);
    m_endReached = std::move(endReached);
}

void FfmpegVideoPlayback::setSource(const QString &path)
{
    stop();
    if (path.isEmpty())
        return;
    m_session = std::make_shared<Session>(path, this);
    try {
        // The thread owns what it decodes with and lets go of it when the
        // session stops, without the main thread waiting for it.
        std::thread([session = m_session] { run(session); }).detach();
    } catch (const std::system_error &) {
        // No thread: the file never plays, as an unplayable one.
    }
}

void FfmpegVideoPlayback::clear()
{
    stop();
    if (m_frameChanged)
        m_frameChanged(QImage());
}

bool FfmpegVideoPlayback::hasMedia() const
{
    return bool(m_session);
}

void FfmpegVideoPlayback::play()
{
    if (!m_session)
        return;
    {
        std::lock_guard lock(m_session->mutex);
        m_session->playing = true;
    }
    m_session->changed.notify_all();
}

void FfmpegVideoPlayback::pause()
{
    if (!m_session)
        return;
    {
        std::lock_guard lock(m_session->mutex);
        m_session->playing = false;
    }
    m_session->changed.notify_all();
}

void FfmpegVideoPlayback::seekToStart()
{
    if (!m_session)
        return;
    {
        std::lock_guard lock(m_session->mutex);
        m_session->rewind = true;
    }
    m_session->changed.notify_all();
}

void FfmpegVideoPlayback::stop()
{
    if (!m_session)
        return;
    {
        std::lock_guard lock(m_session->mutex);
        m_session->stopped = true;
        m_session->owner = nullptr;
        m_session->waiting = QImage();
    }
    m_session->changed.notify_all();
    m_session.reset();
}

void FfmpegVideoPlayback::takePicture(const std::shared_ptr<Session> &session)
{
    QImage picture;
    {
        std::lock_guard lock(session->mutex);
        picture = std::move(session->waiting);
        session->waiting = QImage();
        session->posted = false;
    }
    if (session == m_session && !picture.isNull() && m_frameChanged)
        m_frameChanged(picture);
}

void FfmpegVideoPlayback::reachEnd(const std::shared_ptr<Session> &session)
{
    if (session == m_session && m_endReached)
        m_endReached();
}

void FfmpegVideoPlayback::run(const std::shared_ptr<Session> &session)
{
    pthread_setname_np(pthread_self(), "Video backdrop");
    Session &s = *session;
    auto decoder = std::make_unique<FfmpegVideoDecoder>(s.stopped, kDecodingThreads);
    if (!decoder->open(s.path))
        return;
    FfmpegPictureConverter converter;
    // When the stream's time 0 is (or would have been) shown; not anchored
    // until the first picture after a start, a rewind or a pause.
    Clock::time_point origin{};
    bool anchored = false;
    double lastTime = 0;
    double interval = 1.0 / 30;
    bool atEnd = false;
    bool shownThisPass = false;

    // Tells the main thread; under the session's lock, where the owner stays
    // until it stops the session.
    const auto post = [&](void (FfmpegVideoPlayback::*news)(const std::shared_ptr<Session> &)) {
        if (FfmpegVideoPlayback *owner = s.owner)
            QMetaObject::invokeMethod(
                owner->m_receiver.get(), [owner, session, news] { (owner->*news)(session); }, Qt::QueuedConnection);
    };

    for (;;) {
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return s.stopped || s.rewind || (s.playing && !atEnd); });
            if (s.stopped)
                return;
            if (s.rewind) {
                s.rewind = false;
                lock.unlock();
                if (!decoder->seek(decoder->timestampAfterStart(0))) {
                    // A file that cannot seek is opened again.
                    decoder = std::make_unique<FfmpegVideoDecoder>(s.stopped, kDecodingThreads);
                    if (!decoder->open(s.path))
                        return;
                }
                anchored = false;
                atEnd = false;
                shownThisPass = false;
                continue;
            }
        }

        AVFrame *frame = decoder->next();
        if (!frame) {
            if (s.stopped)
                return;
            atEnd = true;
            // A pass that showed nothing ends nowhere: no restart reads the
            // file again and again.
            if (!shownThisPass)
                continue;
            std::unique_lock lock(s.mutex);
            // The last picture stays for its own time before the end is told.
            s.changed.wait_for(lock, std::chrono::duration<double>(interval),
                               [&] { return s.stopped || s.rewind; });
            if (!s.stopped && !s.rewind)
                post(&FfmpegVideoPlayback::reachEnd);
            continue;
        }
        // (Kept within what the clock can count in nanoseconds.)
        double time = std::clamp(decoder->secondsOf(frame), -1e6, 1e6);
        QImage picture = decoder->picture(frame, VideoFrameReader::defaultMaxDimension, converter);
        if (picture.isNull())
            continue;
        // A frame without a later time than the one before (no timestamps)
        // comes one frame's time after it.
        if (shownThisPass && time <= lastTime)
            time = lastTime + interval;
        else if (shownThisPass && time - lastTime < 1)
            interval = time - lastTime;
        lastTime = time;

        std::unique_lock lock(s.mutex);
        for (;;) {
            if (s.stopped || s.rewind)
                break;
            if (!s.playing) {
                // Paused: this picture comes first when playing again.
                anchored = false;
                s.changed.wait(lock, [&] { return s.stopped || s.rewind || s.playing; });
                continue;
            }
            const auto now = Clock::now();
            const auto offset = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(time));
            if (!anchored || now - (origin + offset) > kLate)
                origin = now - offset;
            anchored = true;
            const Clock::time_point due = origin + offset;
            if (now >= due)
                break;
            s.changed.wait_until(lock, due, [&] { return s.stopped || s.rewind || !s.playing; });
        }
        if (s.stopped)
            return;
        if (s.rewind)
            continue;
        s.waiting = std::move(picture);
        shownThisPass = true;
        if (!s.posted) {
            s.posted = true;
            post(&FfmpegVideoPlayback::takePicture);
        }
    }
}
