#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstring>

// What a picture of the screen showed where the pointer was drawn into it:
// those pixels, as they were, and their place in the picture. Only the
// pointer's own rectangle is kept (a few kilobytes), so a capture carries no
// second copy of the screen; the picture without the pointer is made from it
// where it is needed, away from the capture. Empty when no pointer was drawn.
struct UnderPointer
{
    QPoint topLeft;
    QImage pixels;

    bool isEmpty() const { return pixels.isNull(); }

    // `picture` as it was before the pointer was drawn: these pixels put
    // back into it (into a copy when it is shared, as a picture that is
    // still shown is). `picture` as it is when there are none, or when they
    // do not lie inside it (they were cut from another picture).
    QImage restoredOnto(QImage picture) const
    {
        if (pixels.isNull() || picture.isNull() || picture.depth() % 8 != 0
            || !picture.rect().contains(QRect(topLeft, pixels.size())))
            return picture;
        const QImage patch = pixels.format() == picture.format() ? pixels : pixels.convertToFormat(picture.format());
        // Row by row in the picture's own pixels: a painter would place them
        // by the picture's device pixel ratio.
        const qsizetype bytesPerPixel = picture.depth() / 8;
        for (int y = 0; y < patch.height(); ++y)
            std::memcpy(picture.scanLine(topLeft.y() + y) + topLeft.x() * bytesPerPixel, patch.constScanLine(y),
                        std::size_t(patch.width() * bytesPerPixel));
        return picture;
    }
};
