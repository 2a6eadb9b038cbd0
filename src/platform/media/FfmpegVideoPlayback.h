#pragma once

#include "platform/VideoPlayback.h"

#include <memory>

class QObject;

// The real player. Each file is decoded by a thread of its own with FFmpeg
// (a few decoding threads, no picture over VideoFrameReader::maximumPixels),
// which converts every frame at once to the size of the backdrop's poster
// (VideoFrameReader::defaultMaxDimension, aspect kept, upright) in the
// poster's colours, and hands it over when its time comes. So the memory a
// video takes is bounded whatever the file holds, nothing of a frame's full
// size reaches the main thread, and at most one picture waits for it.
//
// Qt's own player is not used: it decodes with a thread per core, each
// holding a picture of the file's full size, and hands out full-size frames
// that have to be converted on the main thread (an 8192 × 8192 file took
// 1.9 GB in it before any conversion).
//
// A file that cannot be opened, or gives no picture, never plays: no
// picture and no end. At the end of a file the player stands still until
// moved back to the start.
class FfmpegVideoPlayback : public VideoPlayback
{
public:
    FfmpegVideoPlayback();
    ~FfmpegVideoPlayback() override;

    void setListeners(std::function<void(const QImage &)> frameChanged,
                      std::function<void()> endReached) override;
    void setSource(const QString &path) override;
    void clear() override;
    bool hasMedia() const override;
    void play() override;
    void pause() override;
    void seekToStart() override;

private:
    struct Session;
    // The decoding thread's work for one file.
    static void run(const std::shared_ptr<Session> &session);
    // On the main thread: the picture waiting in the session, or its end.
    void takePicture(const std::shared_ptr<Session> &session);
    void reachEnd(const std::shared_ptr<Session> &session);
    void stop();

    std::function<void(const QImage &)> m_frameChanged;
    std::function<void()> m_endReached;
    // Lives on the main thread: the decoding thread's news are posted to it,
    // and die with it.
    std::unique_ptr<QObject> m_receiver;
    std::shared_ptr<Session> m_session;
};
