#include "inspector/WallpaperTilePictures.h"

#include "WallpaperTileData.h"

namespace WallpaperTilePictures {

QImage picture(const QString &fileName)
{
    for (const WallpaperTileData::Picture &picture : WallpaperTileData::pictures) {
        if (fileName == QLatin1String(picture.fileName)) {
            return QImage(reinterpret_cast<const uchar *>(picture.words), picture.width, picture.height,
                          picture.bytesPerLine, picture.format);
        }
    }
    return {};
}

} // namespace WallpaperTilePictures
