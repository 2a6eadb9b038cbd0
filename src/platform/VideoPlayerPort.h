#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// A silent video player without controls: one file at a time, its frames
// handed out as images. There is no audio output at all, so every file plays
// muted. Main thread only.
class VideoPlayerPort : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Loads the file at `path` (a file system path), replacing any file
    // loaded before, without starting playback. A file that cannot be played
    // simply never delivers a frame.
    virtual void setSource(const QString &path) = 0;
    // Lets go of the file and its decoder; the player then holds nothing.
    virtual void clear() = 0;
    virtual bool hasMedia() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Moves back to the first frame (playing or paused state unchanged).
    virtual void seekToStart() = 0;

signals:
    // A new picture to show (null when the player let go of its file).
    void frameChanged(const QImage &frame);
    // Playback reached the end of the file; the player then stands still.
    void endReached();
};
