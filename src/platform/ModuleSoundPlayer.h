#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class MediaModule;

// SoundPlayer through the media module's player, made once the module has
// loaded. A play() asked for while the module still loads sounds when the
// load has ended (several such plays sound once). Without the module the
// sound stays silent and the reason is logged once. Main thread only.
class ModuleSoundPlayer : public SoundPlayer
{
public:
    // locate: the sound file's URL, or an empty URL when there is none.
    ModuleSoundPlayer(MediaModule *module, std::function<QUrl()> locate);
    ~ModuleSoundPlayer() override;

    void play() override;
    // Loads the module (on its own thread) and then the sound, so the first
    // play() starts without that delay.
    void preload() override;

private:
    // The player once the module has loaded; null before and without it.
    SoundPlayer *player();
    void afterLoad(bool play);

    MediaModule *m_module;
    std::function<QUrl()> m_locate;
    bool m_playQueued = false;
    bool m_failureLogged = false;
    // Queued plays are dropped with it.
    QObject m_context;
    std::unique_ptr<SoundPlayer> m_player;
};
