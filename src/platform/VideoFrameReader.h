#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>

// Turns the first moments of a video file into a still (the backdrop of a
// chosen background video): the frame at 0.1 s, turned upright as the file
// asks, scaled down (aspect kept) to fit a square of maxDimension pixels.
// Blocks the calling thread for at most `timeout`, then gives up and returns
// a null image; a null image also means an unreadable file or no video, or
// pictures too large to decode (then the still says how large).
// Never call it on the GUI thread.
class VideoFrameReader
{
public:
    // The largest picture a video is decoded at: 9.4 megapixels (4096 × 2304,
    // 4K video either way round). A decoder holds several pictures of the
    // stream's full size at once (those later ones refer to, one per
    // decoding thread): this is what bounds the memory a video takes.
    static constexpr qint64 maximumPixels = qint64(4096) * 2304;
    // The square a still fits into unless asked otherwise. The backdrop's
    // poster is made at this size, and the playing video's pictures with it.
    static constexpr int defaultMaxDimension = 1800;

    struct Still
    {
        QImage image;
        // The size of the file's pictures when they are larger than
        // maximumPixels and so not decoded; empty otherwise.
        QSize tooLarge;
    };

    virtual ~VideoFrameReader() = default;
    virtual Still still(const QString &path, int maxDimension, std::chrono::milliseconds timeout) = 0;
    QImage firstFrame(const QString &path, int maxDimension = defaultMaxDimension,
                      std::chrono::milliseconds timeout = std::chrono::seconds(4))
    {
        return still(path, maxDimension, timeout).image;
    }
    // Why this reader can read no video at all (its decoder is not there),
    // or an empty string: then a null frame is the file's own fault.
    virtual QString unavailableReason() const { return QString(); }
};
