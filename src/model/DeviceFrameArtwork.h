#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// Geometry of a device overlay picture: a PNG (in the "Resources/DeviceFrames"
// resource folder) whose transparent screen area the capture shows through.
struct DeviceFrameArtwork
{
    QString overlayResourceName;
    // The overlay's size in pixels.
    QSizeF pixelSize;
    // The screen in unit coordinates of the overlay (origin top-left, y downward).
    QRectF screenRect;
    // Radius of the screen's corners, in overlay pixels.
    double screenCornerRadius = 0;

    // Width over height; the height counts as at least 1.
    double aspectRatio() const;
    // The screen rectangle for the overlay drawn at `size` (nothing rounded or clamped).
    QRectF screenRectIn(const QSizeF &size) const;
    // The corner radius for the overlay drawn at `size`.
    double screenCornerRadiusIn(const QSizeF &size) const;
};
