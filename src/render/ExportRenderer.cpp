#include "render/ExportRenderer.h"

#include "render/DeviceFrame.h"
#include "render/ExportBands.h"
#include "render/ExportImagery.h"
#include "render/PaintedBounds.h"
#include "render/PointPainting.h"
#include "render/RenderedImage.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ExportRenderer {

namespace {

// The output bitmap, left unfilled: every pixel of it is painted below. A
// null image when the size is unusable or over the budget.
QImage outputBitmap(const QSizeF &size, qreal scale)
{
    const qreal w = PointPainting::pixelsCovering(size.width(), scale);
    const qreal h = PointPainting::pixelsCovering(size.height(), scale);
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w) || !std::isfinite(h)
        || w * h > ImageProcessing::kMaxCanvasPixels)
        return {};
    return QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
}

// Whether the backdrop covers its rectangle with opaque pixels.
bool backdropOpaque(const BackdropPreset &preset, const Picture &background)
{
    if (!background.isNull())
        return background.isOpaque();
    return std::all_of(preset.colors.begin(), preset.colors.end(), [](const QColor &color) {
        return ImageProcessing::convertedColor(color, QColor(Qt::black)).alpha() == 255;
    });
}

// Where the layers land on the output, in device pixels. The framed capture
// is laid out at the capture's own scale and put on the canvas on whole
// pixels, the canvas at the framed picture's scale, as the export made step
// by step places them.
struct Placement
{
    // Canvas points and frame points to device pixels.
    QTransform canvas;
    QTransform frame;
    // The surface and the clip its rounded corners put on the framed
    // capture (canvas points), out to the canvas's whole pixels where the
    // surface lies on its edge (CompositionLayout::surfaceOn).
    QRectF surface;
    QPainterPath framedClip;
    // The framed picture's pixels: nothing of the frame reaches past them.
    QRect framePixels;
    // The capture drawn pixel for pixel (else scaled into its rectangle).
    bool oneToOne = false;
    // The device pixels the capture covers.
    QRect pixels;
    // Capture points to device pixels, in register with the drawn bitmap.
    QTransform capture;
    // What cuts the capture (device pixels): the frame's opening and the
    // surface's rounded corners; empty when only `pixels` bound it.
    QPainterPath clip;
    // The part of `pixels` the clip leaves whole (drawn through rectangles),
    // and the rest (drawn through the clip).
    QRegion whole;
    QRegion cut;
    // What an opaque capture covers (`whole`, or nothing), and that with a
    // drawn frame's opaque shell: set once by render(), read by every band.
    QRegion covered;
    QRegion framed;
    // The device pixels each annotation can touch, in list order (a null
    // rectangle where that is not known: the element is drawn everywhere).
    // A band leaves out the elements that put no pixel into it.
    QList<QRect> annotationPixels;
};

bool placeable(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y()) && std::abs(point.x()) < 1e9
        && std::abs(point.y()) < 1e9;
}

// Pixels per point of the canvas: the framed picture's own when a frame is
// drawn (DeviceFrame::framedScale), else the capture's.
qreal canvasScale(const CompositionLayout &layout, qreal scale)
{
    if (layout.frame.style == DeviceFrameStyle::none)
        return scale;
    return DeviceFrame::framedScale(layout.frame.frameSize, scale);
}

Placement placement(const CompositionLayout &layout, const Picture &capture, qreal scale, const QRect &bounds)
{
    Placement c;
    const qreal outer = canvasScale(layout, scale);
    c.canvas = QTransform::fromScale(outer, outer);
    c.surface = layout.surfaceOn(c.canvas);
    c.framedClip = layout.framedClipOn(c.canvas);
    QPointF frameOrigin = layout.framedRect.topLeft() * outer;
    if (placeable(frameOrigin))
        frameOrigin = QPointF(std::round(frameOrigin.x()), std::round(frameOrigin.y()));
    c.frame = QTransform::fromTranslate(frameOrigin.x(), frameOrigin.y()).scale(scale, scale);
    // The framed picture's bitmap, as the export made step by step has it.
    const qreal framed = DeviceFrame::framedScale(layout.frame.frameSize, scale);
    const QSizeF framePixels(PointPainting::pixelsCovering(layout.frame.frameSize.width(), framed),
                             PointPainting::pixelsCovering(layout.frame.frameSize.height(), framed));
    if (placeable(frameOrigin) && placeable(QPointF(framePixels.width(), framePixels.height())))
        c.framePixels = QRect(frameOrigin.toPoint(), QSize(int(framePixels.width()), int(framePixels.height())))
                            .intersected(bounds);

    const QRectF target = layout.frame.captureRect;
    const QPointF origin = c.frame.map(target.topLeft());
    const bool sameSize = std::abs(target.width() - capture.width()) <= 1e-9 * std::max<qreal>(1, capture.width())
        && std::abs(target.height() - capture.height()) <= 1e-9 * std::max<qreal>(1, capture.height());
    c.oneToOne = sameSize && placeable(origin);
    if (c.oneToOne) {
        // As PointPainting::drawPicture puts it: on the nearest whole pixel.
        const QPoint at(int(std::lround(origin.x())), int(std::lround(origin.y())));
        c.pixels = QRect(at, capture.pixelSize());
        c.capture = QTransform::fromTranslate(at.x(), at.y()).scale(scale, scale);
    } else {
        c.pixels = c.frame.mapRect(target).toAlignedRect();
        c.capture = QTransform::fromTranslate(target.x(), target.y())
                        .scale(target.width() / capture.width(), target.height() / capture.height())
            * c.frame;
    }
    c.pixels = c.pixels.intersected(bounds);

    qreal radius = 0;
    if (!layout.frame.captureClip.isEmpty()) {
        c.clip = c.frame.map(layout.frame.captureClip);
        radius = (layout.frame.artwork ? layout.frame.artworkGeometry.screenRadius
                                       : layout.frame.drawnGeometry.screenClipRadius)
            * scale;
    }
    if (!c.framedClip.isEmpty()) {
        const QPainterPath surface = c.canvas.map(c.framedClip);
        c.clip = c.clip.isEmpty() ? surface : c.clip.intersected(surface);
        radius = std::max(radius, layout.cornerRadius * outer);
    }
    if (c.clip.isEmpty()) {
        c.whole = c.oneToOne ? QRegion(c.pixels) : QRegion();
        c.cut = c.oneToOne ? QRegion() : QRegion(c.pixels);
        return c;
    }
    // Whole pixels inside the clip's straight edges, less a square at each
    // corner where the rounding cuts (the clips are rounded rectangles that
    // hold the capture's rectangle).
    const QRectF edges = c.clip.boundingRect();
    // One pixel more is left to the clip on every side: where the clip is
    // cut to a band of rows away from the corners, Qt treats a clip whose
    // spans are one rectangle as a plain rectangle and drops their coverage,
    // so an antialiased edge column left alone would be painted whole.
    const QRect inside = PointPainting::wholePixelsInside(edges).adjusted(1, 1, -1, -1).intersected(c.pixels);
    const int q = std::isfinite(radius) ? int(std::ceil(std::min(radius, 1e6))) + 2 : -1;
    if (c.oneToOne && q >= 0 && 2 * q < inside.width() && 2 * q < inside.height())
        c.whole = PointPainting::awayFromCorners(inside, q, q);
    c.cut = QRegion(c.pixels).subtracted(c.whole);
    return c;
}

// The device pixels a drawn frame's shell covers opaquely: all but its rounded
// corners (and those the surface's rounded corners cut) and its antialiased
// edge. Nothing for a photographic frame, whose overlay may let through.
QRegion frameInterior(const CompositionLayout &layout, const Placement &place, qreal scale)
{
    if (layout.frame.style == DeviceFrameStyle::none || layout.frame.artwork)
        return {};
    qreal radius = layout.frame.drawnGeometry.frameRadius * scale;
    if (!place.framedClip.isEmpty())
        radius = std::max(radius, layout.cornerRadius * place.canvas.m11());
    if (!std::isfinite(radius) || !(radius >= 0))
        return {};
    const QRect inside = place.framePixels.adjusted(1, 1, -1, -1);
    const int q = int(std::ceil(std::min(radius, 1e6))) + 2;
    if (2 * q >= inside.width() || 2 * q >= inside.height())
        return {};
    return PointPainting::awayFromCorners(inside, q, q);
}

// Where each annotation can put pixels on the output (see Placement): its
// painted bounds through the capture's transform, grown for antialiasing.
// Computed once, so that the bands do not lay out and measure every element
// again only to leave it out.
QList<QRect> annotationPixels(const QList<AnnotationElement> &annotations, const Picture &capture,
                              const QTransform &toDevice, const QPaintDevice *device)
{
    QList<QRect> pixels;
    if (toDevice.type() > QTransform::TxScale || !(toDevice.m11() > 0) || !(toDevice.m22() > 0))
        return pixels;
    const AnnotationLook exportLook = AnnotationLook::exportLook();
    pixels.reserve(annotations.size());
    for (const AnnotationElement &element : annotations) {
        const QRectF bounds = PaintedBounds::annotation(element, capture.size(), exportLook, toDevice.m11(), device);
        pixels.append(bounds.isValid() ? toDevice.mapRect(bounds).toAlignedRect().adjusted(-2, -2, 2, 2) : QRect());
    }
    return pixels;
}

// What one export paints, and where: `band` is the part of `output` this
// painter paints (its device), the painter's window being the whole output.
struct Scene
{
    QRect output;
    QRect band;
    const CompositionLayout &layout;
    const Placement &place;
    const Picture &capture;
};

// The backdrop, the surface and the frame's lower layer: only where an
// opaque capture does not cover them, and the backdrop and surface only
// where a drawn frame's shell does not either.
void paintBelowCapture(QPainter &p, const Scene &scene, const CompositionLayout::Look &look,
                       const Picture &backgroundImage)
{
    const CompositionLayout &layout = scene.layout;
    const Placement &place = scene.place;
    const QRegion &covered = place.covered;
    const QRegion &framed = place.framed;
    p.save();
    p.setTransform(place.canvas);
    if (!framed.isEmpty())
        PointPainting::clipToDevicePixels(p, QRegion(scene.band).subtracted(framed), Qt::IntersectClip);
    // An opaque backdrop covers every pixel: the output's last column and
    // row too, which the canvas's size in points may cover only in part.
    if (!layout.composed || !backdropOpaque(look.preset, backgroundImage)) {
        p.save();
        p.setWorldTransform(QTransform());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(scene.band, Qt::transparent);
        p.restore();
    }
    if (layout.composed) {
        ImageProcessing::paintBackdrop(p, look.preset, backgroundImage,
                                       PointPainting::wholePixelsAround(p, QRectF(QPointF(0, 0), layout.canvasSize)));
        ImageProcessing::paintSurface(p, place.surface, layout.cornerRadius, layout.shadow, layout.insetColor);
    }
    p.restore();

    p.save();
    p.setTransform(place.canvas);
    if (!covered.isEmpty())
        PointPainting::clipToDevicePixels(p, QRegion(scene.band).subtracted(covered), Qt::IntersectClip);
    PointPainting::clipToDevicePixels(p, place.framePixels, Qt::IntersectClip);
    if (!place.framedClip.isEmpty())
        p.setClipPath(place.framedClip, Qt::IntersectClip);
    p.setTransform(place.frame);
    DeviceFrame::paintBelow(p, layout.frame, QRectF(place.framePixels));
    p.restore();
}

// The capture: block copies where nothing cuts it, the clip where something
// does.
void paintCapture(QPainter &p, const Scene &scene)
{
    const Placement &place = scene.place;
    const Picture &capture = scene.capture;
    for (const QRect &whole : place.whole) {
        const QRect piece = whole.intersected(scene.band);
        if (piece.isEmpty())
            continue;
        p.save();
        p.setWorldTransform(QTransform());
        p.setCompositionMode(capture.isOpaque() ? QPainter::CompositionMode_Source
                                                : QPainter::CompositionMode_SourceOver);
        p.drawImage(piece.topLeft(), capture.bitmap(), piece.translated(-place.pixels.topLeft()));
        p.restore();
    }
    if (place.cut.isEmpty())
        return;
    p.save();
    p.setWorldTransform(QTransform());
    p.setClipRegion(place.cut, Qt::IntersectClip);
    if (!place.clip.isEmpty())
        p.setClipPath(place.clip, Qt::IntersectClip);
    p.setTransform(place.frame);
    PointPainting::drawPicture(p, capture, scene.layout.frame.captureRect);
    p.restore();
}

// The annotations over the capture, as burned into its own pixels.
void paintAnnotations(QPainter &p, const Scene &scene, const QList<AnnotationElement> &annotations,
                      const ImageProcessing::Filters &filters)
{
    const Placement &place = scene.place;
    p.save();
    p.setWorldTransform(QTransform());
    p.setClipRect(place.pixels, Qt::IntersectClip);
    if (!place.clip.isEmpty())
        p.setClipPath(place.clip, Qt::IntersectClip);
    p.setTransform(place.capture);
    ExportImagery imagery(scene.capture, filters);
    const AnnotationLook exportLook = AnnotationLook::exportLook();
    const QRect paintable = PointPainting::paintableBounds(p);
    for (qsizetype i = 0; i < annotations.size(); ++i) {
        const QRect pixels = place.annotationPixels.value(i);
        if (pixels.isNull() || pixels.intersects(paintable))
            AnnotationPainter::draw(p, annotations[i], scene.capture.size(), exportLook, imagery);
    }
    p.restore();
}

} // namespace

Picture renderInSteps(const Picture &capture, const QList<AnnotationElement> &annotations,
                      const CompositionLayout::Look &look, const QColor &currentInsetColor,
                      const Picture &backgroundImage, const ImageProcessing::Filters &filters)
{
    if (capture.isNull())
        return {};
    const Picture annotated = annotations.isEmpty() ? capture : ImageProcessing::render(capture, annotations, filters);
    if (annotated.isNull())
        return annotated;
    const Picture framed = DeviceFrame::applyDeviceFrame(annotated, look.frame);
    const bool flattened = !backgroundImage.isNull() && look.frame != DeviceFrameStyle::none;
    return ImageProcessing::compose(framed, look.preset, look.padding, flattened ? 0 : look.inset,
                                    flattened ? 0 : look.cornerRadius, flattened ? 0 : look.shadow, look.ratio,
                                    look.alignment,
                                    look.autoBalance ? currentInsetColor : ImageProcessing::defaultInsetColor(),
                                    backgroundImage);
}

Picture render(const Picture &capture, const QList<AnnotationElement> &annotations,
               const CompositionLayout::Look &look, const QColor &currentInsetColor, const Picture &backgroundImage,
               const ImageProcessing::Filters &filters, int bandRows)
{
    if (capture.isNull())
        return {};
    const QImage overlay =
        look.frame == DeviceFrameStyle::none ? QImage() : DeviceFrame::overlayPicture(look.frame);
    CompositionLayout::Look used = look;
    used.hasBackgroundImage = !backgroundImage.isNull();
    const CompositionLayout layout =
        CompositionLayout::of(capture.size(), used, currentInsetColor, !overlay.isNull());
    if (!layout.composed && layout.frame.style == DeviceFrameStyle::none)
        return annotations.isEmpty() ? capture : ImageProcessing::render(capture, annotations, filters);
    const qreal scale = capture.scale();
    QImage out = outputBitmap(layout.canvasSize, canvasScale(layout, scale));
    if (out.isNull())
        return renderInSteps(capture, annotations, look, currentInsetColor, backgroundImage, filters);

    Placement place = placement(layout, capture, scale, out.rect());
    place.covered = capture.isOpaque() ? place.whole : QRegion();
    place.framed = place.covered.united(frameInterior(layout, place, scale));
    place.annotationPixels = annotationPixels(annotations, capture, place.capture, &out);
    const auto paintBand = [&](QPainter &p, const QRect &band) {
        PointPainting::beginPoints(p, 1);
        const Scene scene{out.rect(), band, layout, place, capture};
        paintBelowCapture(p, scene, look, backgroundImage);
        paintCapture(p, scene);
        if (!annotations.isEmpty() && place.pixels.intersects(band))
            paintAnnotations(p, scene, annotations, filters);
        p.setClipping(false);
        p.save();
        PointPainting::clipToDevicePixels(p, place.framePixels);
        if (!place.framedClip.isEmpty()) {
            p.setTransform(place.canvas);
            p.setClipPath(place.framedClip, Qt::IntersectClip);
        }
        p.setTransform(place.frame);
        DeviceFrame::paintAbove(p, layout.frame, overlay);
        p.restore();
    };
    ExportBands::paint(out, paintBand, bandRows);
    return Picture(out, layout.canvasSize);
}

} // namespace ExportRenderer
