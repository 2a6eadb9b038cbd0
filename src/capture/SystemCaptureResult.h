#pragma once

#include <QImage>
#include <QUrl>

// A finished capture, real or simulated: the full bitmap, a copy at most 600
// pixels wide, and the PNG file that holds it; and, when the pointer was
// drawn into the bitmap, the bitmap without it, which text recognition reads
// (the pointer resting on a line must not hide it from redaction).
struct SystemCaptureResult
{
    QImage image;
    QImage previewImage;
    QUrl url;
    QImage withoutPointer;
};
