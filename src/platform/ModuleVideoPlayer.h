#pragma once

#include "platform/VideoPlayerPort.h"

#include <memory>

class MediaModule;
class VideoPlayback;

// VideoPlayerPort over the media module's player. Made before the module has
// loaded, it keeps the file and the playing state asked for and hands them to
// the module's player when it arrives; without the module it never delivers
// a frame (like a file that cannot be played) and logs why.
class ModuleVideoPlayer : public VideoPlayerPort
{
    Q_OBJECT

public:
    explicit ModuleVideoPlayer(MediaModule *module, QObject *parent = nullptr);
    // Over a player at hand.
    explicit ModuleVideoPlayer(std::unique_ptr<VideoPlayback> playback, QObject *parent = nullptr);
    ~ModuleVideoPlayer() override;

    void setSource(const QString &path) override;
    void clear() override;
    bool hasMedia() const override;
    void play() override;
    void pause() override;
    void seekToStart() override;

private:
    void attach(std::unique_ptr<VideoPlayback> playback);

    std::unique_ptr<VideoPlayback> m_playback;
    // What was asked for before the player arrived.
    QString m_source;
    bool m_playing = false;
};
