/*
 * Lists the built-in wallpapers and loads their pictures from resource files found through
 * ResourceLocator. presets() builds its list once as a function-local static, so pointers from
 * preset() stay valid for the program's lifetime. image() reads the full file on every call.
 * thumbnail() shares a mutex-guarded cache of tile pictures across all presets and threads, keyed
 * by file path.
 */
#include "model/WallpaperPreset.h"

#include "model/ResourceLocator.h"
#include "model/PictureFileReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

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
    // Linear search by id; an unknown id gives nullptr.
    for (const WallpaperPreset &entry : presets()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

QImage WallpaperPreset::image() const
{
    const QUrl url = ResourceLocator::url(fileName, QStringLiteral("png"), QStringLiteral("Resources/Wallpapers"));
    // A preset whose file is found nowhere gives a null image.
    if (url.isEmpty())
        return {};
    return PictureFileReader::read(url.toLocalFile());
}

QImage WallpaperPreset::thumbnail() const
{
    const QUrl url = ResourceLocator::url(fileName, QStringLiteral("png"), QStringLiteral("Resources/Wallpapers"));
    if (url.isEmpty())
        return {};
    // Decoding a full-size wallpaper for its small tile is most of the
    // cost of building a sidebar: a file decoded once is not decoded again
    // while it stays the same (same size, same modification time).
    struct Decoded
    {
        qint64 size = -1;
        QDateTime modified;
        QImage thumbnail;
    };
    static QMutex mutex;
    static QHash<QString, Decoded> decoded;
    const QString path = url.toLocalFile();
    const QFileInfo file(path);
    // Size and modification time are read on every call; they are how a changed file is detected.
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    {
        const QMutexLocker lock(&mutex);
        const auto found = decoded.constFind(path);
        // The lock is not held while decoding, so other threads are not held up. Two threads
        // missing the same path both decode it, and the later insert wins.
        if (found != decoded.cend() && found->size == size && found->modified == modified)
            return found->thumbnail;
    }
    const QImage thumbnail = PictureFileReader::readScaledDown(path, PictureFileReader::thumbnailSide);
    const QMutexLocker lock(&mutex);
    // A null result is cached too, so a file that fails to decode is not read again until its size
    // or time changes.
    decoded.insert(path, Decoded{size, modified, thumbnail});
    return thumbnail;
}
