#pragma once

#include "capture/CaptureError.h"
#include "capture/FileAccess.h"
#include "model/ExportFormat.h"

#include <QImage>
#include <QString>

#include <optional>
#include <variant>

// The engine's one encoder for still images: PNG, JPEG or TIFF. The file is
// replaced atomically: the data goes to a temporary file beside it, which is
// renamed over the target only when complete, so a failure leaves no partial
// file and an existing file intact. Safe on any thread.
namespace ImageFileEncoder {

// The bitmap type written for a format: mp4 and velmorax write PNG.
QByteArray fileType(ExportFormat format);
// The JPEG quality for a quality percentage: round(clamp(q/100, 0.1, 1)·100).
int jpegQuality(double qualityPercent);

// How a written file is put in place. Both replace the target only with a
// complete file. `durable` also waits until the data is on the disk (the
// user's saves); `cached` does not (capture files in the cache folder, which
// the user waits for and a crash of the machine may lose).
enum class Commit { durable, cached };

// Writes image to path. Returns nothing on success; noImage when the image is
// null or cannot be encoded; the file system's description when the file
// cannot be written. A new file gets the modes `access` gives; a file that
// is replaced keeps its own. `cached` applies to owner-only files; a file
// for everyone's eyes is always written `durable`.
std::optional<CaptureFailure> write(const QImage &image, const QString &path, ExportFormat format,
                                    double qualityPercent = 92, FileAccess access = FileAccess::ownerOnly,
                                    Commit commit = Commit::durable);

// Writes image as a new PNG in folder named baseName + ".png", or with "-2",
// "-3", … before the extension while that name is taken; a file that is
// there is never replaced. The name appears only once the file is whole: a
// failure, a crash or a kill midway leaves nothing under it (StagedFile).
// Returns the path, or why no file was made (noImage, or the file system's
// reason). `durable` waits for the disk before the name appears.
std::variant<QString, CaptureFailure> writeNew(const QImage &image, const QString &folder, const QString &baseName,
                                               FileAccess access = FileAccess::ownerOnly,
                                               Commit commit = Commit::durable);

} // namespace ImageFileEncoder
