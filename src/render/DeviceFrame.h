#pragma once

#include "model/DeviceFrameStyle.h"
#include "render/Picture.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

// The capture in a device frame: the geometry of the drawn frames and of the
// photographic overlays, and the framed picture itself. All functions are
// synchronous and keep no state; everything is in points, y downward, and the
// framed picture takes the capture's scale.
namespace DeviceFrame {

struct DrawnFrameGeometry
{
    QSizeF frameSize;
    QRectF screenRect;
    qreal frameRadius = 0;
    qreal screenClipRadius = 0;
    qreal borderRadius = 0;
    qreal outlineWidth = 0;
    qreal topMargin = 0;
    qreal bottomMargin = 0;
    qreal sideMargin = 0;
    // Style details (empty when the style has none), y downward.
    QRectF baseBar;             // laptop
    QRectF topBar;              // phone
    QList<QRectF> browserDots;  // browser: red, yellow, green
};
qreal frameRadius(DeviceFrameStyle style, const QSizeF &size);
DrawnFrameGeometry drawnFrameGeometry(DeviceFrameStyle style, const QSizeF &imageSize);

struct ArtworkGeometry
{
    qreal scale = 0;
    QSizeF canvasSize;
    QRectF screenRect;
    QRectF imageRect;
    qreal screenRadius = 0;
};
ArtworkGeometry artworkGeometry(const DeviceFrameArtwork &artwork, const QSizeF &imageSize);
// The largest rectangle of `size`'s aspect inside `rect`, centred.
QRectF fittedRect(const QSizeF &size, const QRectF &rect);

// The capture in its device frame: `image` itself for `none`; the
// photographic overlay for the device styles when its picture loads, else the
// drawn frame of the style; the drawn frame for `browser`.
Picture applyDeviceFrame(const Picture &image, DeviceFrameStyle style);
// The point size applyDeviceFrame() gives a picture of `size`, without
// drawing (the overlay picture's header is read, not the picture).
QSizeF framedSize(const QSizeF &size, DeviceFrameStyle style);

} // namespace DeviceFrame
