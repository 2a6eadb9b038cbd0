#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Writes capture PNGs: RGB, fast settings. Safe on any thread.
namespace PngWriter {

// Encodes image into device (open for writing). On failure returns false and
// sets *error (when given) to a description.
bool write(const QImage &image, QIODevice *device, QString *error);

} // namespace PngWriter
