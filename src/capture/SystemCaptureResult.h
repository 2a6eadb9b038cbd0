#pragma once

#include "platform/UnderPointer.h"

#include <QImage>
#include <QUrl>

// A finished capture, real or simulated: the full bitmap, a copy at most 600
// pixels wide, and the PNG file that holds it; and, when the pointer was
// drawn into the bitmap, what it covered there, put back for text
// recognition (the pointer resting on a line must not hide it from
// redaction).
struct SystemCaptureResult
{
    QImage image;
    QImage previewImage;
    QUrl url;
    UnderPointer underPointer;
};
