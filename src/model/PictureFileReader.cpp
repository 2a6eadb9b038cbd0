#include "model/PictureFileReader.h"

#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PictureFileReader {

QImage read(const QString &path, const Limits &limits)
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
    return reader.read();
}

} // namespace PictureFileReader
