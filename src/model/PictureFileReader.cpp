#include "model/PictureFileReader.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PictureFileReader {

namespace {

// Opens the picture at path for reading as the rules above say and decodes it,
// at `shortestSide` when it is given and the picture is larger.
QImage decode(const QString &path, const Limits &limits, int shortestSide)
{
    if (path.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(path);

    // Look before opening: opening a device can have effects of its own.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return {};

    // Non-blocking, so a file swapped for a FIFO in between cannot hang the
    // open; then check again what was actually opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > limits.maxFileBytes) {
        ::close(fd);
        return {};
    }

    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(limits.allocationLimitMB);
    if (shortestSide > 0) {
        const QSize size = reader.size();
        if (size.isValid() && std::min(size.width(), size.height()) > shortestSide) {
            reader.setScaledSize(size.scaled(shortestSide, shortestSide, Qt::KeepAspectRatioByExpanding));
            return reader.read();
        }
        // A format that cannot tell its size first is read whole, then scaled.
        return scaledDown(reader.read(), shortestSide);
    }
    return reader.read();
}

} // namespace

QImage read(const QString &path, const Limits &limits)
{
    return decode(path, limits, 0);
}

QImage readScaledDown(const QString &path, int shortestSide, const Limits &limits)
{
    return decode(path, limits, std::max(1, shortestSide));
}

QImage scaledDown(const QImage &image, int shortestSide)
{
    if (image.isNull() || std::min(image.width(), image.height()) <= shortestSide)
        return image;
    return image.scaled(image.size().scaled(shortestSide, shortestSide, Qt::KeepAspectRatioByExpanding),
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace PictureFileReader
