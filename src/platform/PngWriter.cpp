#include "platform/PngWriter.h"

#include <QImageWriter>
#include <QIODevice>

namespace PngWriter {

// Interim body through Qt's writer (zlib level 1); the libpng one replaces it.
bool write(const QImage &image, QIODevice *device, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("The image is empty.");
        return false;
    }
    QImageWriter writer(device, "png");
    writer.setQuality(89);
    if (!writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    return true;
}

} // namespace PngWriter
