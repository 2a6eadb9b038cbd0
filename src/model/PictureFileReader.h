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

} // namespace PictureFileReader
