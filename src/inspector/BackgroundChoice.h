#pragma once

#include "inspector/InspectorContext.h"

#include <QImage>
#include <QString>

struct BackdropPreset;
struct UploadedWallpaper;

// The background choices of the column. Each writes every background
// property of the editor state in a fixed order, so at most one kind of
// background is active, and first abandons a video still being prepared.
namespace BackgroundChoice {

// A gradient or plain backdrop: no picture, no video, the backdrop.
void chooseBackdrop(const InspectorContext &context, const BackdropPreset &preset);
// A built-in wallpaper, its full picture given.
void chooseWallpaper(const InspectorContext &context, const QImage &image, const QString &wallpaperID);
// A photo the user added earlier, read again at full size from its path (the
// entry holds only its tile's picture); the uploaded list keeps its order. A
// file that no longer reads as a picture changes nothing (false).
bool chooseUploadedPhoto(const InspectorContext &context, const UploadedWallpaper &photo);
// A photo just read from `path`: it becomes the background and the newest
// uploaded photo.
void chooseNewPhoto(const InspectorContext &context, const QImage &image, const QString &path);

} // namespace BackgroundChoice
