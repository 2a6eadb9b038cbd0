#pragma once

#include "platform/MediaComponents.h"

// The media module's services on FFmpeg, Tesseract and Qt Multimedia.
class MediaModuleComponents : public MediaComponents
{
public:
    // Sends FFmpeg's log to the libraries' log category (see FfmpegLog)
    // before any service uses the library.
    MediaModuleComponents();

    std::unique_ptr<StillVideoWriter> makeStillVideoWriter() const override;
    std::unique_ptr<VideoFrameReader> makeVideoFrameReader() const override;
    std::unique_ptr<TextRecognizer> makeTextRecognizer() const override;
    std::unique_ptr<SoundPlayer> makeSoundPlayer(std::function<QUrl()> locate) const override;
    std::unique_ptr<VideoPlayback> makeVideoPlayback() const override;
};
