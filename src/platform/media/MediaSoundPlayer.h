#pragma once

#include "platform/SoundPlayer.h"

#include <QUrl>

#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

// SoundPlayer on Qt Multimedia (QMediaPlayer + QAudioOutput; QSoundEffect
// decodes WAV only). Making one loads nothing: Qt Multimedia's back end and
// the sound server connection come with the first preload() or play(). The
// sound file is looked up there and again at each play() until it is found;
// once found it stays loaded.
// play() starts the sound from its beginning, also while it is still
// playing. Without a sound file, or without an audio device, play() stays
// silent and returns at once (Qt's FFmpeg back end would crash starting a
// sound with no device). Lives on the GUI thread.
class MediaSoundPlayer : public SoundPlayer
{
public:
    // locate: the sound file's URL, or an empty URL when there is none.
    explicit MediaSoundPlayer(std::function<QUrl()> locate);
    ~MediaSoundPlayer() override;

    void play() override;

    // Looks the sound file up and loads it with its player now, so the first
    // play() starts without that delay.
    void preload() override;

    // For tests: the player, null until a sound file was found.
    QMediaPlayer *player() const { return m_player.get(); }

private:
    bool load();

    std::function<QUrl()> m_locate;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};
