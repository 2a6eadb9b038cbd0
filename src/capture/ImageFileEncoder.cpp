#include "capture/ImageFileEncoder.h"

#include "platform/PngWriter.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace ImageFileEncoder {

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
                                    double qualityPercent)
{
    if (image.isNull())
        return CaptureFailure::of(CaptureError::noImage);

    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CaptureFailure::system(file.errorString());
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QByteArray type = fileType(format);
    if (type == "png") {
        QString error;
        if (!PngWriter::write(image, &file, &error)) {
            file.cancelWriting();
            if (file.error() != QFileDevice::NoError)
                return CaptureFailure::system(file.errorString());
            return CaptureFailure::of(CaptureError::noImage);
        }
    } else {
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
