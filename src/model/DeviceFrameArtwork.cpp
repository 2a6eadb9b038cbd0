/*
 * Scales an overlay's unit-space screen rectangle and its pixel corner radius to whatever size the
 * overlay is drawn at.
 */
#include "model/DeviceFrameArtwork.h"

#include "model/UnitGeometry.h"

#include <algorithm>

double DeviceFrameArtwork::aspectRatio() const
{
    return pixelSize.width() / std::max(pixelSize.height(), 1.0);
}

QRectF DeviceFrameArtwork::screenRectIn(const QSizeF &size) const
{
    const QRectF r = UnitGeometry::standardized(screenRect);
    return QRectF(r.x() * size.width(), r.y() * size.height(), r.width() * size.width(),
                  r.height() * size.height());
}

double DeviceFrameArtwork::screenCornerRadiusIn(const QSizeF &size) const
{
    // The radius follows the smaller of the two scale factors. A 2560x1440 overlay drawn at
    // 1280x1440 gives sx 0.5 and sy 1, so a radius of 24 becomes 12.
    const double sx = size.width() / std::max(pixelSize.width(), 1.0);
    const double sy = size.height() / std::max(pixelSize.height(), 1.0);
    return screenCornerRadius * std::min(sx, sy);
}
