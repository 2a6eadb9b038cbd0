#pragma once

#include <QImage>
#include <QString>

// Reads a picture from a path that may come from outside (a preset record
// synced from the account). Only a regular file is opened, never a FIFO,
// device or directory (so a read can never block waiting for a writer), its
// size is capped, and decoding is bounded by an allocation limit. Anything
// else gives a null image, the same as a missing picture.
namespace PictureFileReader {

struct Limits
{
    // Largest file read, in bytes.
    qint64 maxFileBytes = qint64(256) * 1024 * 1024;
    // Largest decoded picture, in megabytes (QImageReader allocation limit).
    int allocationLimitMB = 1024;
};

QImage read(const QString &path, const Limits &limits = Limits());

// The side the pictures of the sidebar's 42-point tiles need: their shorter
// side in pixels, enough for a pixel ratio of 3.
inline constexpr int thumbnailSide = 128;

// The same file read at a reduced size: a picture whose shorter side is
// longer than `shortestSide` is decoded scaled down (aspect kept) so that
// side is `shortestSide`; where the format allows it the full picture is
// never held (a JPEG decodes at a fraction of its size). A smaller picture
// comes at its own size.
QImage readScaledDown(const QString &path, int shortestSide, const Limits &limits = Limits());

// `image` scaled down (smoothly, aspect kept) so its shorter side is at most
// `shortestSide`; a smaller image comes back as it is.
QImage scaledDown(const QImage &image, int shortestSide);

} // namespace PictureFileReader
