#include "render/DeviceFrame.h"

#include "model/ColorHex.h"
#include "model/ResourceLocator.h"
#include "render/PointPainting.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace DeviceFrame {

using namespace PointPainting;

namespace {

// What the frame's outer edge covers, in its points: its own rectangle
// grown to `covered` (device pixels). The framed picture's last row and
// column lie partly outside the frame's size in points; a frame drawn only
// over that size would leave them see-through, or showing what lies under
// them, where the frame stands. A thousandth of a pixel more: mapped back
// into points, a whole pixel's edge still covers that pixel whole.
QRectF coveredRect(const QPainter &p, const QSizeF &size, const QRectF &covered)
{
    const QRectF frame(QPointF(0, 0), size);
    const QTransform toDevice = toDevicePixels(p);
    if (covered.isEmpty() || toDevice.type() > QTransform::TxScale || !toDevice.isInvertible())
        return frame;
    constexpr qreal margin = 1.0 / 1024;
    return frame.united(toDevice.inverted().mapRect(covered.adjusted(-margin, -margin, margin, margin)));
}

void paintDrawnBelow(QPainter &p, const DrawnFrameGeometry &g, const QRectF &covered)
{
    const QRectF frame = coveredRect(p, g.frameSize, covered);
    const QPainterPath shell = roundedRect(frame, g.frameRadius);
    QLinearGradient fill = angledGradient(frame, -90);
    fill.setColorAt(0, QColor::fromRgbF(0.98f, 0.98f, 0.98f));
    fill.setColorAt(1, QColor::fromRgbF(0.70f, 0.70f, 0.70f));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shell);
    const QPen outline = strokePen(QColor::fromRgbF(1, 1, 1, 0.45f), g.outlineWidth);
    strokeRoundedRect(p, frame, g.frameRadius, outline);
}

void paintDrawnAbove(QPainter &p, const DrawnFrameGeometry &g)
{
    strokeRoundedRect(p, g.screenRect.adjusted(-1, -1, 1, 1), g.borderRadius,
                      strokePen(QColor::fromRgbF(0, 0, 0, 0.10f), 2));
    p.setPen(Qt::NoPen);
    if (!g.baseBar.isEmpty()) {
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.16f));
        p.drawPath(roundedRect(g.baseBar, g.baseBar.height() / 2));
    }
    if (!g.topBar.isEmpty()) {
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.82f));
        p.drawPath(roundedRect(g.topBar, g.topBar.height() / 2));
    }
    const QColor dots[3] = {StandardColor::red(), StandardColor::yellow(), StandardColor::green()};
    for (int i = 0; i < g.browserDots.size() && i < 3; ++i) {
        p.setBrush(withAlpha(dots[i], 0.82));
        p.drawEllipse(g.browserDots[i]);
    }
}

// The empty screen reaches a little under the device's body: the overlay's
// opening and a fill of the same outline would each cover their shared edge
// pixels only in part, and the two parts together leave those pixels
// see-through, a thin ring round the capture. Grown by a few of the
// overlay's pixels (and at least two of the output's, for an overlay drawn
// smaller than its own size), the edge lies under the opaque bezel, which is
// over ten overlay pixels wide all round the screen on every device.
void paintArtworkBelow(QPainter &p, const ArtworkGeometry &g)
{
    const qreal overlayPixel = g.scale;
    const QTransform toDevice = toDevicePixels(p);
    const qreal pointsPerPixel = toDevice.m11() > 0 && toDevice.type() <= QTransform::TxScale ? 1 / toDevice.m11() : 0;
    const qreal grow = std::min(std::max(3 * overlayPixel, 2 * pointsPerPixel), 8 * overlayPixel);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.06f, 0.07f, 0.08f));
    p.drawPath(roundedRect(g.screenRect.adjusted(-grow, -grow, grow, grow), g.screenRadius + grow));
}

// The overlay picture over the frame's exact size: it is see-through at its
// edges, and stretched over whole pixels it would move the device's outline
// off the capture's opening in a small view.
void paintArtworkAbove(QPainter &p, const ArtworkGeometry &g, const QImage &overlay)
{
    p.drawImage(QRectF(QPointF(0, 0), g.canvasSize), overlay, QRectF(overlay.rect()));
}

// The framed capture drawn in one pass: what lies below the capture, the
// capture in its opening, what lies above it.
Picture framedPicture(const Picture &image, const FrameLayout &layout, const QImage &overlay)
{
    const qreal scale = image.scale();
    QImage bitmap = newBitmap(layout.frameSize, framedScale(layout.frameSize, scale));
    if (bitmap.isNull())
        return {};
    {
        QPainter p(&bitmap);
        beginPoints(p, scale);
        paintBelow(p, layout, QRectF(bitmap.rect()));
        p.save();
        p.setClipPath(layout.captureClip, Qt::IntersectClip);
        drawPicture(p, image, layout.captureRect);
        p.restore();
        paintAbove(p, layout, overlay);
    }
    return Picture(bitmap, layout.frameSize);
}

} // namespace

qreal frameRadius(DeviceFrameStyle style, const QSizeF &size)
{
    const qreal s = std::min(size.width(), size.height());
    switch (style) {
    case DeviceFrameStyle::iPhone:
        return 0.11 * s;
    case DeviceFrameStyle::iPad:
        return 0.075 * s;
    case DeviceFrameStyle::macBook:
    case DeviceFrameStyle::browser:
    case DeviceFrameStyle::none:
        break;
    }
    return 0.035 * s;
}

DrawnFrameGeometry drawnFrameGeometry(DeviceFrameStyle style, const QSizeF &imageSize)
{
    DrawnFrameGeometry g;
    const qreal w = imageSize.width(), h = imageSize.height();
    const qreal k = std::max(std::max(w, h) / 1200, 0.72);
    const qreal b = 42 * k;
    g.sideMargin = 28 * k;
    g.bottomMargin = style == DeviceFrameStyle::macBook ? 1.25 * b : b;
    g.topMargin = style == DeviceFrameStyle::browser ? 1.15 * b : b;
    g.frameSize = QSizeF(w + 2 * g.sideMargin, h + g.bottomMargin + g.topMargin);
    g.screenRect = QRectF(g.sideMargin, g.topMargin, w, h);
    g.frameRadius = frameRadius(style, g.frameSize);
    g.screenClipRadius = std::min(std::max(g.frameRadius - 0.35 * g.sideMargin, 8.0), 28.0);
    g.borderRadius = std::max(0.45 * g.frameRadius, 8.0);
    const qreal W = g.frameSize.width(), H = g.frameSize.height();
    g.outlineWidth = std::max(1.5, 0.004 * std::min(W, H));
    const qreal topGap = g.topMargin;
    switch (style) {
    case DeviceFrameStyle::macBook: {
        const qreal barH = std::max(4.0, 0.012 * H);
        g.baseBar = QRectF(0.34 * W, H - 8 - barH, 0.32 * W, barH);
        break;
    }
    case DeviceFrameStyle::iPhone: {
        const qreal barH = std::max(8.0, 0.018 * H);
        g.topBar = QRectF(W / 2 - 0.11 * W, 0.66 * topGap - barH, 0.22 * W, barH);
        break;
    }
    case DeviceFrameStyle::browser:
        for (int i = 0; i < 3; ++i)
            g.browserDots.append(QRectF(24 + 18 * i, 0.52 * topGap - 5, 10, 10));
        break;
    case DeviceFrameStyle::iPad:
    case DeviceFrameStyle::none:
        break;
    }
    return g;
}

QRectF fittedRect(const QSizeF &size, const QRectF &rect)
{
    if (!(size.width() > 0) || !(size.height() > 0) || !(rect.width() > 0) || !(rect.height() > 0))
        return rect;
    const qreal a = size.width() / size.height();
    const qreal r = rect.width() / rect.height();
    const QSizeF fitted = r < a ? QSizeF(rect.width(), rect.width() / a) : QSizeF(rect.height() * a, rect.height());
    return QRectF(rect.center().x() - fitted.width() / 2, rect.center().y() - fitted.height() / 2, fitted.width(),
                  fitted.height());
}

ArtworkGeometry artworkGeometry(const DeviceFrameArtwork &artwork, const QSizeF &imageSize)
{
    ArtworkGeometry g;
    const qreal screenW = artwork.screenRect.width() * artwork.pixelSize.width();
    const qreal screenH = artwork.screenRect.height() * artwork.pixelSize.height();
    g.scale = std::max({imageSize.width() / std::max(screenW, 1.0), imageSize.height() / std::max(screenH, 1.0), 0.5});
    g.canvasSize = QSizeF(artwork.pixelSize.width() * g.scale, artwork.pixelSize.height() * g.scale);
    g.screenRect = artwork.screenRectIn(g.canvasSize);
    g.imageRect = fittedRect(imageSize, g.screenRect);
    g.screenRadius = artwork.screenCornerRadiusIn(g.canvasSize);
    return g;
}

namespace {

// The overlay picture's file of a style's artwork, or empty.
QString overlayFile(DeviceFrameStyle style)
{
    const std::optional<DeviceFrameArtwork> art = artwork(style);
    if (!art)
        return {};
    const QUrl location = ResourceLocator::url(art->overlayResourceName, QStringLiteral("png"),
                                               QStringLiteral("Resources/DeviceFrames"));
    if (location.isEmpty() || !location.isLocalFile())
        return {};
    return location.toLocalFile();
}

} // namespace

QImage overlayPicture(DeviceFrameStyle style)
{
    const QString file = overlayFile(style);
    return file.isEmpty() ? QImage() : QImage(file);
}

QSizeF framedSize(const QSizeF &size, DeviceFrameStyle style)
{
    if (style == DeviceFrameStyle::none)
        return size;
    const QString file = overlayFile(style);
    const bool artworkLoads = !file.isEmpty() && QImageReader(file).size().isValid();
    return frameLayout(style, size, artworkLoads).frameSize;
}

FrameLayout frameLayout(DeviceFrameStyle style, const QSizeF &imageSize, bool artworkLoads)
{
    FrameLayout layout;
    layout.style = style;
    if (style == DeviceFrameStyle::none) {
        layout.frameSize = imageSize;
        layout.captureRect = QRectF(QPointF(0, 0), imageSize);
        return layout;
    }
    const std::optional<DeviceFrameArtwork> art = artwork(style);
    if (art && artworkLoads) {
        layout.artwork = true;
        layout.artworkGeometry = artworkGeometry(*art, imageSize);
        layout.frameSize = layout.artworkGeometry.canvasSize;
        layout.captureRect = layout.artworkGeometry.imageRect;
        layout.captureClip = roundedRect(layout.artworkGeometry.screenRect, layout.artworkGeometry.screenRadius);
        return layout;
    }
    layout.drawnGeometry = drawnFrameGeometry(style, imageSize);
    layout.frameSize = layout.drawnGeometry.frameSize;
    layout.captureRect = layout.drawnGeometry.screenRect;
    layout.captureClip = roundedRect(layout.drawnGeometry.screenRect, layout.drawnGeometry.screenClipRadius);
    return layout;
}

qreal framedScale(const QSizeF &frameSize, qreal scale)
{
    const qreal width = frameSize.width();
    if (!(width > 0) || !std::isfinite(width) || !(scale > 0))
        return scale;
    const qreal columns = pixelsCovering(width, scale);
    return columns >= 1 && std::isfinite(columns) ? columns / width : scale;
}

void paintBelow(QPainter &painter, const FrameLayout &layout, const QRectF &covered)
{
    if (layout.style == DeviceFrameStyle::none)
        return;
    if (layout.artwork)
        paintArtworkBelow(painter, layout.artworkGeometry);
    else
        paintDrawnBelow(painter, layout.drawnGeometry, covered);
}

void paintAbove(QPainter &painter, const FrameLayout &layout, const QImage &overlay)
{
    if (layout.style == DeviceFrameStyle::none)
        return;
    if (layout.artwork) {
        if (!overlay.isNull())
            paintArtworkAbove(painter, layout.artworkGeometry, overlay);
    } else {
        paintDrawnAbove(painter, layout.drawnGeometry);
    }
}

Picture applyDeviceFrame(const Picture &image, DeviceFrameStyle style)
{
    if (style == DeviceFrameStyle::none || image.isNull())
        return image;
    const QImage overlay = overlayPicture(style);
    if (!overlay.isNull()) {
        const Picture framed = framedPicture(image, frameLayout(style, image.size(), true), overlay);
        if (!framed.isNull())
            return framed;
    }
    const Picture drawn = framedPicture(image, frameLayout(style, image.size(), false), QImage());
    return drawn.isNull() ? image : drawn;
}

} // namespace DeviceFrame
