#include "platform/media/MediaSoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

MediaSoundPlayer::MediaSoundPlayer(std::function<QUrl()> locate)
    : m_locate(std::move(locate))
{
}

MediaSoundPlayer::~MediaSoundPlayer()
{
    // The player goes first: it holds the output.
    m_player.reset();
    m_output.reset();
}

void MediaSoundPlayer::preload()
{
    load();
}

bool MediaSoundPlayer::load()
{
    if (m_player)
        return true;
    const QUrl source = m_locate ? m_locate() : QUrl();
    if (source.isEmpty())
        return false;
    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    m_player->setSource(source);
    return true;
}

void MediaSoundPlayer::play()
{
    if (!load())
        return;
    // Qt's FFmpeg back end crashes when it starts playing with no audio
    // device at all (a machine without a sound server, a CI run). A device
    // that turns up later is used from then on.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    if (m_output->device() != device)
        m_output->setDevice(device);
    m_player->stop();
    m_player->setPosition(0);
    m_player->play();
}
