#pragma once

#include "platform/VideoPlayerPort.h"

class QMediaPlayer;
class QVideoSink;

// The real player: a QMediaPlayer with no audio output, its frames taken from
// a QVideoSink and converted to images (on the CPU with the FFmpeg back end).
// QVideoWidget is not used: it is a native window and cannot lie under the
// canvas's own painting.
class QtVideoPlayer : public VideoPlayerPort
{
    Q_OBJECT

public:
    explicit QtVideoPlayer(QObject *parent = nullptr);
    ~QtVideoPlayer() override;

    void setSource(const QString &path) override;
    void clear() override;
    bool hasMedia() const override;
    void play() override;
    void pause() override;
    void seekToStart() override;

private:
    QMediaPlayer *m_player;
    QVideoSink *m_sink;
};
