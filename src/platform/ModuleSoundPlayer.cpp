/*
 * Keeps the real player unmade until the media module has loaded. player() makes it from the
 * loaded components on first need. play() and preload() register a callback on the module's load
 * that tries player() again. m_playQueued folds repeated plays during the load into a single
 * callback.
 */
#include "platform/ModuleSoundPlayer.h"

#include "platform/MediaComponents.h"
#include "platform/MediaModule.h"

#include <QDebug>

ModuleSoundPlayer::ModuleSoundPlayer(MediaModule *module, std::function<QUrl()> locate)
    : m_module(module)
    , m_locate(std::move(locate))
{
}

ModuleSoundPlayer::~ModuleSoundPlayer() = default;

void ModuleSoundPlayer::play()
{
    if (SoundPlayer *sound = player()) {
        sound->play();
        return;
    }
    // A play callback is already registered, and a second one would sound twice.
    if (m_playQueued)
        return;
    m_playQueued = true;
    afterLoad(true);
}

void ModuleSoundPlayer::preload()
{
    if (!player())
        afterLoad(false);
}

void ModuleSoundPlayer::afterLoad(bool play)
{
    m_module->whenLoaded(&m_context, [this, play](const MediaModule::Loaded &) {
        // Cleared whether or not a player exists, so plays after a failed load are not swallowed
        // by a stale flag.
        if (play)
            m_playQueued = false;
        SoundPlayer *sound = player();
        if (sound && play)
            sound->play();
    });
}

SoundPlayer *ModuleSoundPlayer::player()
{
    if (m_player)
        return m_player.get();
    const std::optional<MediaModule::Loaded> loaded = m_module->ready();
    if (!loaded)
        return nullptr;
    if (!loaded->components) {
        if (!m_failureLogged)
            qCWarning(lcMediaModule).noquote() << MediaModule::failureText(loaded->error);
        m_failureLogged = true;
        return nullptr;
    }
    m_player = loaded->components->makeSoundPlayer(m_locate);
    return m_player.get();
}
