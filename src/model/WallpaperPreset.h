#pragma once

#include <QImage>
#include <QList>
#include <QString>

// A built-in wallpaper picture: a PNG resource in "Resources/Wallpapers"
// named by fileName. Stored presets refer to it by id.
struct WallpaperPreset
{
    WallpaperPreset(const QString &id, const QString &name, const QString &fileName);

    QString id;
    QString name;
    QString fileName;

    // The five built-in wallpapers in display order, made once.
    static const QList<WallpaperPreset> &presets();
    // The built-in wallpaper with that id, if any.
    static const WallpaperPreset *preset(const QString &id);

    // The picture, read from its resource file on every call (nothing is
    // cached); a null image when the file is missing or cannot be decoded.
    QImage image() const;
    // The picture decoded at the size the sidebar's tiles need
    // (PictureFileReader::thumbnailSide), decoded again only when its file
    // changed; null like image(). Safe on any thread.
    QImage thumbnail() const;

    friend bool operator==(const WallpaperPreset &a, const WallpaperPreset &b)
    {
        return a.id == b.id && a.name == b.name && a.fileName == b.fileName;
    }
    friend bool operator!=(const WallpaperPreset &a, const WallpaperPreset &b) { return !(a == b); }
};
