#pragma once

#include "model/DeviceFrameStyle.h"
#include "render/Picture.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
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

// Where everything of a framed capture lies, in points of the framed
// picture: the frame's size, the capture's rectangle and the clip the
// capture is cut to (empty for `none`), and the geometry of the photographic
// or the drawn frame, whichever is used.
struct FrameLayout
{
    DeviceFrameStyle style = DeviceFrameStyle::none;
    bool artwork = false;
    QSizeF frameSize;
    QRectF captureRect;
    QPainterPath captureClip;
    ArtworkGeometry artworkGeometry;
    DrawnFrameGeometry drawnGeometry;
};
// The layout for a capture of `imageSize`: the photographic frame when the
// style has artwork and `artworkLoads`, else the drawn frame.
FrameLayout frameLayout(DeviceFrameStyle style, const QSizeF &imageSize, bool artworkLoads);
// The overlay picture of a style's artwork read from "Resources/DeviceFrames";
// a null image when the style has none or it cannot be read.
QImage overlayPicture(DeviceFrameStyle style);

// The framed picture's scale (bitmap pixels per point, on both axes) for a
// frame of `frameSize` points around a capture of `scale`: its bitmap is as
// wide as the frame's width covers at the capture's scale, and as tall as
// its height covers at that width's scale. The capture inside keeps its own
// scale; the frame covers every pixel of the bitmap.
qreal framedScale(const QSizeF &frameSize, qreal scale);

// The frame's layers, on a painter set up in the framed picture's points
// (PointPainting::beginPoints): what lies below the capture, and what lies
// above it (the overlay picture of a photographic frame, the screen border,
// bars and dots of a drawn one). The export draws the capture between the
// two; the editor's preview puts its live canvas there. `covered`: device
// pixels a drawn frame's shell reaches out to beyond the frame's size in
// points (the framed picture's whole bitmap; in the editor's view, the
// whole pixels the backdrop covers where the frame meets the canvas's
// edges); empty: none. An overlay picture is see-through at its own edges
// and is drawn over the frame's exact size.
void paintBelow(QPainter &painter, const FrameLayout &layout, const QRectF &covered);
void paintAbove(QPainter &painter, const FrameLayout &layout, const QImage &overlay);

// The capture in its device frame: `image` itself for `none`; the
// photographic overlay for the device styles when its picture loads, else the
// drawn frame of the style; the drawn frame for `browser`.
Picture applyDeviceFrame(const Picture &image, DeviceFrameStyle style);
// The point size applyDeviceFrame() gives a picture of `size`, without
// drawing (the overlay picture's header is read, not the picture).
QSizeF framedSize(const QSizeF &size, DeviceFrameStyle style);

} // namespace DeviceFrame
