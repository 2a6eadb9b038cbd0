#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Writes capture and export PNGs: RGB (RGBA when some pixel is not opaque),
// fast settings, compressed on all cores (the global thread pool) at once.
// Safe on any thread.
namespace PngWriter {

// Encodes image into device (open for writing). On failure returns false and
// sets *error (when given) to a description.
bool write(const QImage &image, QIODevice *device, QString *error);

} // namespace PngWriter
