#pragma once

#include "platform/SoundPlayer.h"
#include "platform/StillVideoWriter.h"
#include "platform/TextRecognizer.h"
#include "platform/VideoFrameReader.h"
#include "platform/VideoPlayback.h"

#include <QUrl>

#include <functional>
#include <memory>

// What the media module makes: every service that needs FFmpeg, Tesseract or
// Qt Multimedia. The program finds the module's one instance through the
// module's entry point (see MediaModule) and never deletes it.
class MediaComponents
{
public:
    // Raised whenever these classes change shape: a module built for another
    // version answers the entry point with null instead of crashing later.
    static constexpr int kInterfaceVersion = 3;
    // The module's entry point: extern "C" MediaComponents *<name>(int interfaceVersion).
    static constexpr const char *kEntryPoint = "velmorax_media_components";

    virtual std::unique_ptr<StillVideoWriter> makeStillVideoWriter() const = 0;
    // Any thread.
    virtual std::unique_ptr<VideoFrameReader> makeVideoFrameReader() const = 0;
    // Its answers are delivered through the thread that makes it: the main thread.
    virtual std::unique_ptr<TextRecognizer> makeTextRecognizer() const = 0;
    // The capture sound's player with its file looked up and loaded.
    // Main thread only, like the players below.
    virtual std::unique_ptr<SoundPlayer> makeSoundPlayer(std::function<QUrl()> locate) const = 0;
    virtual std::unique_ptr<VideoPlayback> makeVideoPlayback() const = 0;

protected:
    ~MediaComponents() = default;
};
