#pragma once
class QImage; class QIODevice; class QString;
namespace PngWriter { bool write(const QImage &image, QIODevice *device, QString *error); }
