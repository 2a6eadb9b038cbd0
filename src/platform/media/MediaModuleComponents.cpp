/*
 * Builds each media service the program asks for as a new object the caller owns, on FFmpeg,
 * Tesseract or Qt Multimedia; making the factory installs the FFmpeg log hook first, so it is in
 * place before any service exists.
 */
#include "platform/media/MediaModuleComponents.h"

#include "platform/media/FfmpegLog.h"
#include "platform/media/FfmpegStillVideoWriter.h"
#include "platform/media/FfmpegVideoFrameReader.h"
#include "platform/media/MediaSoundPlayer.h"
#include "platform/media/FfmpegVideoPlayback.h"
#include "platform/media/TesseractTextRecognizer.h"

MediaModuleComponents::MediaModuleComponents()
{
    FfmpegLog::install();
}

std::unique_ptr<StillVideoWriter> MediaModuleComponents::makeStillVideoWriter() const
{
    return std::make_unique<FfmpegStillVideoWriter>();
}

std::unique_ptr<VideoFrameReader> MediaModuleComponents::makeVideoFrameReader() const
{
    return std::make_unique<FfmpegVideoFrameReader>();
}

std::unique_ptr<TextRecognizer> MediaModuleComponents::makeTextRecognizer() const
{
    return std::make_unique<TesseractTextRecognizer>();
}

std::unique_ptr<SoundPlayer> MediaModuleComponents::makeSoundPlayer(std::function<QUrl()> locate) const
{
    auto player = std::make_unique<MediaSoundPlayer>(std::move(locate));
    // Every sound player is handed out already preloaded; if its lookup found no file, play()
    // looks again each time.
    player->preload();
    return player;
}

std::unique_ptr<VideoPlayback> MediaModuleComponents::makeVideoPlayback() const
{
    return std::make_unique<FfmpegVideoPlayback>();
}
