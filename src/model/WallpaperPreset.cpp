#include "model/WallpaperPreset.h"

#include "model/ResourceLocator.h"
#include "model/PictureFileReader.h"

WallpaperPreset::WallpaperPreset(const QString &id, const QString &name, const QString &fileName)
    : id(id)
    , name(name)
    , fileName(fileName)
{
}

const QList<WallpaperPreset> &WallpaperPreset::presets()
{
    static const QList<WallpaperPreset> list{
        WallpaperPreset(QStringLiteral("liquid-indigo"), QStringLiteral("Liquid Indigo"), QStringLiteral("liquid-indigo")),
        WallpaperPreset(QStringLiteral("aurora-silk"), QStringLiteral("Aurora Silk"), QStringLiteral("aurora-silk")),
        WallpaperPreset(QStringLiteral("warm-haze"), QStringLiteral("Warm Haze"), QStringLiteral("warm-haze")),
        WallpaperPreset(QStringLiteral("granite-sunset"), QStringLiteral("Granite Sunset"), QStringLiteral("granite-sunset")),
        WallpaperPreset(QStringLiteral("soft-spectrum"), QStringLiteral("Soft Spectrum"), QStringLiteral("soft-spectrum")),
    };
    return list;
}

const WallpaperPreset *WallpaperPreset::preset(const QString &id)
{
    for (const WallpaperPreset &entry : presets()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

QImage WallpaperPreset::image() const
{
    const QUrl url = ResourceLocator::url(fileName, QStringLiteral("png"), QStringLiteral("Resources/Wallpapers"));
    if (url.isEmpty())
        return {};
    return PictureFileReader::read(url.toLocalFile());
}

QImage WallpaperPreset::thumbnail() const
{
    const QUrl url = ResourceLocator::url(fileName, QStringLiteral("png"), QStringLiteral("Resources/Wallpapers"));
    if (url.isEmpty())
        return {};
    return PictureFileReader::readScaledDown(url.toLocalFile(), PictureFileReader::thumbnailSide);
}
