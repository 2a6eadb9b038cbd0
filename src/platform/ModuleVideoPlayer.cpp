/*
 * Stands in for the module's video player. Every call records the source and playing state in
 * m_source and m_playing, and forwards them only once m_playback exists. attach() installs the
 * player, routes its frame and end callbacks to this object's signals, and replays the recorded
 * state. This way, calls made before the module loaded take effect when the player arrives.
 */
#include "platform/ModuleVideoPlayer.h"

#include "platform/MediaComponents.h"
#include "platform/MediaModule.h"

#include <QDebug>

ModuleVideoPlayer::ModuleVideoPlayer(MediaModule *module, QObject *parent) : VideoPlayerPort(parent)
{
    if (const std::optional<MediaModule::Loaded> loaded = module->ready(); loaded && loaded->components) {
        attach(loaded->components->makeVideoPlayback());
        return;
    }
    // After a failed load m_playback stays null, so every later call only updates the recorded
    // state.
    module->whenLoaded(this, [this](const MediaModule::Loaded &loaded) {
        if (!loaded.components) {
            qCWarning(lcMediaModule).noquote() << MediaModule::failureText(loaded.error);
            return;
        }
        attach(loaded.components->makeVideoPlayback());
    });
}

ModuleVideoPlayer::ModuleVideoPlayer(std::unique_ptr<VideoPlayback> playback, QObject *parent)
    : VideoPlayerPort(parent)
{
    attach(std::move(playback));
}

ModuleVideoPlayer::~ModuleVideoPlayer()
{
    // The player may still report while it stops: not to this half-gone object.
    if (m_playback)
        m_playback->setListeners({}, {});
}

void ModuleVideoPlayer::attach(std::unique_ptr<VideoPlayback> playback)
{
    m_playback = std::move(playback);
    m_playback->setListeners([this](const QImage &frame) { emit frameChanged(frame); },
                             [this] { emit endReached(); });
    // The source is set before play, so play starts the recorded file.
    if (!m_source.isEmpty())
        m_playback->setSource(m_source);
    if (m_playing)
        m_playback->play();
}

void ModuleVideoPlayer::setSource(const QString &path)
{
    m_source = path;
    if (m_playback)
        m_playback->setSource(path);
}

void ModuleVideoPlayer::clear()
{
    m_source.clear();
    m_playing = false;
    if (m_playback)
        m_playback->clear();
    else
        emit frameChanged(QImage());
}

bool ModuleVideoPlayer::hasMedia() const
{
    // Before the player exists, a recorded source counts as media.
    return m_playback ? m_playback->hasMedia() : !m_source.isEmpty();
}

void ModuleVideoPlayer::play()
{
    m_playing = true;
    if (m_playback)
        m_playback->play();
}

void ModuleVideoPlayer::pause()
{
    m_playing = false;
    if (m_playback)
        m_playback->pause();
}

void ModuleVideoPlayer::seekToStart()
{
    if (m_playback)
        m_playback->seekToStart();
}
