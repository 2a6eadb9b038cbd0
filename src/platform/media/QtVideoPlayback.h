#pragma once

#include "platform/VideoPlayback.h"

#include <memory>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;
class QtVideoFrameConverter;

// The real player: a QMediaPlayer with no audio output, its frames taken from
// a QVideoSink and converted to images on the CPU by the conversion the
// export's poster frame goes through, so the canvas shows the export's colours.
// QVideoWidget is not used: it is a native window and cannot lie under the
// canvas's own painting.
class QtVideoPlayback : public VideoPlayback
{
public:
    QtVideoPlayback();
    ~QtVideoPlayback() override;

    void setListeners(std::function<void(const QImage &)> frameChanged,
                      std::function<void()> endReached) override;
    void setSource(const QString &path) override;
    void clear() override;
    bool hasMedia() const override;
    void play() override;
    void pause() override;
    void seekToStart() override;

private:
    QImage imageOf(const QVideoFrame &frame);
    void frameChanged(const QImage &frame);

    std::function<void(const QImage &)> m_frameChanged;
    std::function<void()> m_endReached;
    // The sink goes after the player, which holds it.
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QtVideoFrameConverter> m_converter;
};
