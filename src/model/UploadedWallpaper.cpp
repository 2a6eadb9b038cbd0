/*
 * Builds wallpaper entries keyed by file path, naming each after the path's last component.
 */
#include "model/UploadedWallpaper.h"

UploadedWallpaper::UploadedWallpaper(const QString &id, const QString &name, const QString &path,
                                     const QImage &image)
    : id(id)
    , name(name)
    , path(path)
    , image(image)
{
}

UploadedWallpaper UploadedWallpaper::make(const QString &path, const QImage &image)
{
    return UploadedWallpaper(path, displayName(path), path, image);
}

QString UploadedWallpaper::displayName(const QString &path)
{
    QString component = path;
    // Trailing slashes go first, but a lone "/" stays, so "dir/pic.png/" gives "pic".
    while (component.size() > 1 && component.endsWith(QLatin1Char('/')))
        component.chop(1);
    const qsizetype slash = component.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && component.size() > 1)
        component = component.mid(slash + 1);
    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "photo." gives "photo".
    if (dot > 0)
        component.truncate(dot);
    return component;
}
