#pragma once

#include <QImage>
#include <QString>

#include <functional>

// The media module's video player: what VideoPlayerPort offers, as a plain
// class whose news arrive through the two listeners (so it needs nothing of
// the program's own QObject types). Main thread only.
class VideoPlayback
{
public:
    virtual ~VideoPlayback() = default;

    // frameChanged gets each new picture (a null image once the player let go
    // of its file); endReached runs when playback reached the end of the file.
    virtual void setListeners(std::function<void(const QImage &)> frameChanged,
                              std::function<void()> endReached) = 0;
    virtual void setSource(const QString &path) = 0;
    virtual void clear() = 0;
    virtual bool hasMedia() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToStart() = 0;
};
