#pragma once

#include <QImage>
#include <QUrl>

// A finished capture, real or simulated: the full bitmap, a copy at most 600
// pixels wide, and the PNG file that holds it.
struct SystemCaptureResult
{
    QImage image;
    QImage previewImage;
    QUrl url;
};
