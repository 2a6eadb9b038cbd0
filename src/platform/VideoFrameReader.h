#pragma once

#include <QImage>
#include <QString>

#include <chrono>

// Turns the first moments of a video file into a still (the backdrop of a
// chosen background video): the frame at 0.1 s, turned upright as the file
// asks, scaled down (aspect kept) to fit a square of maxDimension pixels.
// Blocks the calling thread for at most `timeout`, then gives up and returns
// a null image; a null image also means an unreadable file or no video.
// Never call it on the GUI thread.
class VideoFrameReader
{
public:
    virtual ~VideoFrameReader() = default;
    virtual QImage firstFrame(const QString &path, int maxDimension = 1800,
                              std::chrono::milliseconds timeout = std::chrono::seconds(4))
        = 0;
    // Why this reader can read no video at all (its decoder is not there),
    // or an empty string: then a null frame is the file's own fault.
    virtual QString unavailableReason() const { return QString(); }
};
