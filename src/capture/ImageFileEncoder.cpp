#include "capture/ImageFileEncoder.h"

#include "platform/PngWriter.h"
#include "platform/StagedFile.h"
#include "platform/WriteFailure.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>


namespace ImageFileEncoder {

namespace {

// What the system said when it refused part of what was written, or nothing
// when everything written reached the file. A short write (a disk that
// fills up midway) leaves the file without a reason, and encoders may not
// notice it: what reached the file is compared with what was written, and
// the reason is asked of the system (WriteFailure).
std::optional<QString> writeFailure(QFileDevice &file)
{
    if (file.error() == QFileDevice::NoError) {
        file.flush();
        if (file.error() == QFileDevice::NoError && file.size() >= file.pos())
            return std::nullopt;
    }
    return WriteFailure::reason(file);
}

} // namespace

QByteArray fileType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::jpeg:
        return QByteArrayLiteral("jpeg");
    case ExportFormat::tiff:
        return QByteArrayLiteral("tiff");
    case ExportFormat::png:
    case ExportFormat::mp4:
    case ExportFormat::velmorax:
        break;
    }
    return QByteArrayLiteral("png");
}

int jpegQuality(double qualityPercent)
{
    const double factor = std::min(std::max(qualityPercent / 100.0, 0.1), 1.0);
    // NaN compares false both ways and would stay NaN: treat it as the floor.
    if (std::isnan(factor))
        return 10;
    return int(std::lround(factor * 100.0));
}

namespace {

// Encodes `image` into the open `file`: nothing when all of it reached the
// file, else why not.
std::optional<CaptureFailure> encodeInto(QFileDevice &file, const QImage &image, ExportFormat format,
                                         double qualityPercent)
{
    const QByteArray type = fileType(format);
    // PNGs go through the fast writer, which keeps what is transparent
    // (rounded corners without a backdrop) and writes opaque pictures as
    // plain RGB.
    bool encoded = false;
    if (type == "png") {
        QString error;
        encoded = PngWriter::write(image, &file, &error);
    } else {
        // PNG quality would be read as a compression level: none is given.
        QImageWriter writer(&file, type);
        if (type == "jpeg")
            writer.setQuality(jpegQuality(qualityPercent));
        encoded = writer.write(image);
    }
    if (const std::optional<QString> failure = writeFailure(file))
        return CaptureFailure::system(*failure);
    if (!encoded) {
        // An encoder that stopped at a write the disk took only part of.
        if (const std::optional<QString> refusal = WriteFailure::systemReason(file))
            return CaptureFailure::system(*refusal);
        return CaptureFailure::of(CaptureError::noImage);
    }
    return std::nullopt;
}

std::optional<CaptureFailure> writeDurable(const QImage &image, const QString &path, ExportFormat format,
                                           double qualityPercent, FileAccess access)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CaptureFailure::system(file.errorString());
    // QSaveFile makes a new file 0666 less the umask.
    if (!existed && access == FileAccess::ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Read before cancelling: cancelWriting() puts its own error in place of
    // the one that stopped the write.
    if (std::optional<CaptureFailure> failure = encodeInto(file, image, format, qualityPercent)) {
        file.cancelWriting();
        return failure;
    }
    if (!file.commit())
        return CaptureFailure::system(file.errorString());
    return std::nullopt;
}

std::optional<CaptureFailure> writeCached(const QImage &image, const QString &path, ExportFormat format,
                                          double qualityPercent)
{
    // Beside the target, mode 0600, removed unless it is renamed in place.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return CaptureFailure::system(file.errorString());

    if (std::optional<CaptureFailure> failure = encodeInto(file, image, format, qualityPercent))
        return failure;
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return CaptureFailure::system(QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return std::nullopt;
}

} // namespace

std::optional<CaptureFailure> write(const QImage &image, const QString &path, ExportFormat format,
                                    double qualityPercent, FileAccess access, Commit commit)
{
    if (image.isNull())
        return CaptureFailure::of(CaptureError::noImage);
    // The cache's way is for the cache's files, which are the user's alone.
    if (commit == Commit::cached && access == FileAccess::ownerOnly)
        return writeCached(image, path, format, qualityPercent);
    return writeDurable(image, path, format, qualityPercent, access);
}

std::variant<QString, CaptureFailure> writeNew(const QImage &image, const QString &folder, const QString &baseName,
                                               FileAccess access, Commit commit)
{
    if (image.isNull())
        return CaptureFailure::of(CaptureError::noImage);
    StagedFile staged(folder, QStringLiteral(".png"), access == FileAccess::ownerOnly,
                      StagedFile::Naming::whenPublished);
    if (!staged.isOpen())
        return CaptureFailure::system(staged.errorString());
    QFile file;
    if (!file.open(staged.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return CaptureFailure::system(file.errorString());
    if (std::optional<CaptureFailure> failure = encodeInto(file, image, ExportFormat::png, 92))
        return *failure;
    file.close();
    // Files for everyone's eyes are the user's saves: always on the disk first.
    const bool durable = commit == Commit::durable || access != FileAccess::ownerOnly;
    if (const std::optional<QString> path = staged.publish(baseName, QStringLiteral("png"), durable))
        return *path;
    return CaptureFailure::system(staged.errorString());
}

} // namespace ImageFileEncoder
