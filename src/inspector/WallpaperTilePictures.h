#pragma once

#include <QImage>
#include <QString>

// The pictures of the built-in wallpapers' tiles, made when the program is
// built: each wallpaper's file read as WallpaperPreset::thumbnail() reads it.
// With them the sidebar shows its wallpaper tiles in the editor's first
// frame instead of after the large pictures have been decoded.
namespace WallpaperTilePictures {

// The tile picture of the built-in wallpaper file `fileName` (without its
// extension); a null image when the build has none for that name. The
// pixels are the program's own read-only data: nothing is copied.
QImage picture(const QString &fileName);

} // namespace WallpaperTilePictures
