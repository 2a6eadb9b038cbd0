#pragma once

#include "render/Picture.h"

#include <QImage>

// The engine's two reducers for previews and thumbnails. Sizes are rounded
// half away from zero and kept at least 1. An image that is not wider than
// the limit is returned itself, not copied (same cacheKey / same Picture).
namespace CaptureScaling {

// A bitmap at most maximumPixelWidth pixels wide (600 for every capture's
// preview). Safe on any thread.
QImage previewImage(const QImage &image, int maximumPixelWidth);

// A picture at most maximumWidth points wide (320 for thumbnails, 680 for the
// redacted preview); the bitmap keeps the picture's scale. Main thread or any.
Picture previewPicture(const Picture &image, qreal maximumWidth);

} // namespace CaptureScaling
