/*
 * Writes one background choice into the editor state. Each function first stops any pending video
 * load through the context's optional callback. It then sets all six background properties: the
 * custom image, the image path, the video path, the looping flag, the wallpaper id and the preset.
 * The image and path are cleared or filled, the video cleared and the preset set to none unless a
 * backdrop was chosen. chooseUploadedPhoto reads its file before touching anything, and
 * chooseNewPhoto also records the photo in the uploaded list.
 */
#include "inspector/BackgroundChoice.h"

#include "model/BackdropPreset.h"
#include "model/EditorState.h"
#include "model/PictureFileReader.h"
#include "model/UploadedWallpaper.h"

namespace BackgroundChoice {

namespace {

// The callback may be unset in the context, and then there is nothing to cancel, so the call is
// skipped rather than made on an empty function.
void cancelVideoLoad(const InspectorContext &context)
{
    if (context.cancelPendingVideoLoad)
        context.cancelPendingVideoLoad();
}

} // namespace

void chooseBackdrop(const InspectorContext &context, const BackdropPreset &preset)
{
    EditorState *state = context.editorState;
    cancelVideoLoad(context);
    state->setCustomBackgroundImage(QImage());
    state->setCustomBackgroundImagePath(std::nullopt);
    state->setCustomBackgroundVideoPath(std::nullopt);
    state->setLoopingBackgrounds(false);
    state->setSelectedWallpaperID(std::nullopt);
    state->setSelectedPreset(preset);
}

void chooseWallpaper(const InspectorContext &context, const QImage &image, const QString &wallpaperID)
{
    EditorState *state = context.editorState;
    cancelVideoLoad(context);
    state->setCustomBackgroundImage(image);
    state->setCustomBackgroundImagePath(std::nullopt);
    state->setCustomBackgroundVideoPath(std::nullopt);
    state->setLoopingBackgrounds(false);
    state->setSelectedWallpaperID(wallpaperID);
    state->setSelectedPreset(BackdropPreset::none());
}

bool chooseUploadedPhoto(const InspectorContext &context, const UploadedWallpaper &photo)
{
    // The read comes before the cancel and every setter, so an unreadable file returns false with
    // the pending video load and all background properties exactly as they were.
    const QImage image = PictureFileReader::read(photo.path);
    if (image.isNull())
        return false;
    EditorState *state = context.editorState;
    cancelVideoLoad(context);
    state->setCustomBackgroundImage(image);
    // Unlike a built-in wallpaper, the photo's path is kept, so the background can be traced back
    // to its file.
    state->setCustomBackgroundImagePath(photo.path);
    state->setCustomBackgroundVideoPath(std::nullopt);
    state->setLoopingBackgrounds(false);
    state->setSelectedWallpaperID(std::nullopt);
    state->setSelectedPreset(BackdropPreset::none());
    return true;
}

void chooseNewPhoto(const InspectorContext &context, const QImage &image, const QString &path)
{
    EditorState *state = context.editorState;
    cancelVideoLoad(context);
    state->setCustomBackgroundImage(image);
    state->setCustomBackgroundImagePath(path);
    state->setSelectedWallpaperID(std::nullopt);
    state->setCustomBackgroundVideoPath(std::nullopt);
    state->setLoopingBackgrounds(false);
    state->setSelectedPreset(BackdropPreset::none());
    // Added only after the photo is the background; chooseUploadedPhoto never calls this, so
    // choosing an earlier photo does not add it twice.
    state->addUploadedWallpaper(image, path);
}

} // namespace BackgroundChoice
