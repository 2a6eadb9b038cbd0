#include "capture/ImageFileEncoder.h"

#include "platform/PngWriter.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace ImageFileEncoder {

namespace {

// Whether every pixel is opaque (a format with an alpha channel may still
// carry none, as a screen capture converted for drawing does).
bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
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

std::optional<CaptureFailure> write(const QImage &image, const QString &path, ExportFormat format,
                                    double qualityPercent, FileAccess access)
{
    if (image.isNull())
        return CaptureFailure::of(CaptureError::noImage);

    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CaptureFailure::system(file.errorString());
    // QSaveFile makes a new file 0666 less the umask.
    if (!existed && access == FileAccess::ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QByteArray type = fileType(format);
    // Opaque pictures (captures) go through the fast RGB writer; pictures
    // with transparent parts (rounded corners without a backdrop) keep them.
    if (type == "png" && isOpaque(image)) {
        QString error;
        if (!PngWriter::write(image, &file, &error)) {
            file.cancelWriting();
            if (file.error() != QFileDevice::NoError)
                return CaptureFailure::system(file.errorString());
            return CaptureFailure::of(CaptureError::noImage);
        }
    } else {
        // PNG quality would be read as a compression level: none is given.
        QImageWriter writer(&file, type);
        if (type == "jpeg")
            writer.setQuality(jpegQuality(qualityPercent));
        if (!writer.write(image)) {
            const bool deviceError = writer.error() == QImageWriter::DeviceError;
            const QString description = file.errorString();
            file.cancelWriting();
            if (deviceError)
                return CaptureFailure::system(description);
            return CaptureFailure::of(CaptureError::noImage);
        }
    }
    if (!file.commit())
        return CaptureFailure::system(file.errorString());
    return std::nullopt;
}

} // namespace ImageFileEncoder
