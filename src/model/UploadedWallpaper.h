#pragma once

#include <QImage>
#include <QString>

// A picture file the user chose as wallpaper. The id is the path; two entries
// for the same path are equal whatever their pictures. The entry holds the
// picture its tile shows (at most PictureFileReader::thumbnailSide on its
// shorter side); the full picture is read from the path when it is applied.
struct UploadedWallpaper
{
    UploadedWallpaper(const QString &id, const QString &name, const QString &path, const QImage &image);

    // The entry for a picture at path: id = path, name = displayName(path).
    static UploadedWallpaper make(const QString &path, const QImage &image);

    // The last path component with its last extension removed:
    // "Beach Day.jpeg" gives "Beach Day", "archive.tar.gz" gives "archive.tar".
    static QString displayName(const QString &path);

    QString id;
    QString name;
    QString path;
    QImage image;

    friend bool operator==(const UploadedWallpaper &a, const UploadedWallpaper &b) { return a.id == b.id; }
    friend bool operator!=(const UploadedWallpaper &a, const UploadedWallpaper &b) { return !(a == b); }
};
