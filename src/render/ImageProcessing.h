#pragma once

#include "model/AnnotationElement.h"
#include "model/Alignment.h"
#include "model/BackdropPreset.h"
#include "model/DeviceFrameStyle.h"
#include "render/DeviceFrame.h"
#include "render/ExportBudget.h"
#include "render/Picture.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// The export renderer and the image services around it: burning the
// annotations into a capture, putting a device frame around it, composing the
// backdrop, the dominant colour of a capture, cropping, and the first frame of
// a video. All functions are synchronous and keep no state.
//
// Everything is drawn in points with the origin at the top-left and y growing
// downward (the drawings were designed y-up; every formula here is already
// converted). Output pictures take the input's scale (bitmap pixels per point)
// and their point size is never rounded.
namespace ImageProcessing {

// --- Filters --------------------------------------------------------------

// The pixel filters the renderer uses. Both receive the capture's bitmap, the
// filter's parameter in bitmap pixels and the bitmap region needed, and return
// that region filtered (a null image on failure). Replaceable so that a
// failing filter can be shown to fail closed.
struct Filters
{
    std::function<QImage(const QImage &bitmap, qreal cellSize, const QRect &region)> pixelate;
    std::function<QImage(const QImage &bitmap, qreal radius, const QRect &region)> blur;

    // PixelFilters::pixelate and PixelFilters::gaussianBlur (sigma = radius).
    static Filters standard();
};

// The whole picture pixellated with square cells of `scale` bitmap pixels
// (not clamped here; the export uses at least 4); nothing on failure.
std::optional<Picture> pixelatedImage(const Picture &image, float scale = 18);
// The whole picture blurred with `radius` bitmap pixels, edges clamped;
// nothing on failure.
std::optional<Picture> blurredImage(const Picture &image, float radius = 9);

// A colour in sRGB, or `fallback` when it cannot be converted.
QColor convertedColor(const QColor &color, const QColor &fallback);

// --- Annotation burn-in ----------------------------------------------------

// A new picture of the capture's size: the capture, then every annotation in
// list order. Filters and spotlights read the plain capture, never what
// earlier elements drew. Pixelation that cannot be computed for a `pixelate`
// or `smartRedact` element covers its region with an opaque fill instead of
// showing the original pixels. A null picture when the output cannot be
// allocated (never the capture without its redactions).
Picture render(const Picture &image, const QList<AnnotationElement> &annotations);
Picture render(const Picture &image, const QList<AnnotationElement> &annotations,
               const Filters &filters);

// The element's rectangle in points of a capture of `size` (clamped into the
// unit square with no minimum size), y downward.
QRectF renderRect(const QRectF &unitRect, const QSizeF &size);
// Font sizes and metrics of the burned-in text badge and step counter.
qreal textFontSize(qreal rectHeight, qreal strength);
qreal counterDiameter(qreal strength);
qreal counterFontSize(qreal strength);
// The cursor stamp's box around `rect` (at least 24 × 30, centred).
QRectF cursorStampBox(const QRectF &rect);
// The magnifier's pop-out in points of a capture of `size`, y downward: the
// stored pop-out when there is one, else placed beside the source.
QRectF magnifierPopout(const AnnotationElement &element, const QSizeF &size);
// Colour used where redaction could not be computed.
QColor redactionFallbackColor();

// --- Backdrop composition -------------------------------------------------

struct ComposeGeometry
{
    QSizeF canvasSize;
    QRectF surfaceRect;
    QRectF imageRect;
};

// The canvas grown to the ratio key ("16:9", "4:3", "1:1", "9:16"; anything
// else keeps the size).
QSizeF canvasSize(const QSizeF &size, const QString &ratio);
// `size` placed inside `rect` by `alignment` (y downward: top = minY).
QRectF alignedRect(const QSizeF &size, const QRectF &rect, Alignment alignment);
ComposeGeometry composeGeometry(const QSizeF &imageSize, qreal padding, qreal inset,
                                const QString &ratio, Alignment alignment);
// Shadow of the surface for a strength: opacity, offset downward, blur radius.
struct SurfaceShadow
{
    qreal alpha;
    qreal offsetY;
    qreal blurRadius;
};
std::optional<SurfaceShadow> surfaceShadow(qreal shadow);

// The layers of the composition, on a painter set up in the canvas's points
// (PointPainting::beginPoints). The export draws them onto its bitmap; the
// editor's preview draws them at its own scale.
// The backdrop over `rect`: the background picture (aspect fill, darkened)
// when there is one, else the preset's gradient or colour with its glow.
void paintBackdrop(QPainter &painter, const BackdropPreset &preset, const Picture &backgroundImage,
                   const QRectF &rect);
// The darkening laid over a background picture (black 0.10 at the top to
// 0.15 at the bottom of `rect`); the editor lays it alone over a looping
// video that has no picture yet.
void paintBackdropShade(QPainter &painter, const QRectF &rect);
// The surface's shadow and its rounded inset fill (`radius` already checked
// to be a finite number of at least 0).
void paintSurface(QPainter &painter, const QRectF &surfaceRect, qreal radius, qreal shadow,
                  const QColor &insetColor);
// The clip the surface's rounded corners put on `content`; empty when all
// four of its corners lie inside the surface or the corners are square
// (nothing is cut).
QPainterPath surfaceClip(const QRectF &surfaceRect, qreal radius, const QRectF &content);

// Largest canvas compose will allocate, in bitmap pixels: the export limit,
// so whatever an export lets through is drawn whole.
constexpr qreal kMaxCanvasPixels = ExportBudget::maximumPixels;

// The capture on its rounded surface on the backdrop. Returns `image` itself
// (the same object) for the empty backdrop without a background image, and
// also when the canvas would have a side that is not positive or more than
// kMaxCanvasPixels pixels (values that reach here from stored presets).
// A null `backgroundImage` means none.
Picture compose(const Picture &image, const BackdropPreset &preset, qreal padding, qreal inset,
                qreal cornerRadius, qreal shadow, const QString &ratio, Alignment alignment,
                const QColor &insetColor, const Picture &backgroundImage);

// --- Device frames --------------------------------------------------------

// Declared in render/DeviceFrame.h.
using DeviceFrame::DrawnFrameGeometry;
using DeviceFrame::frameRadius;
using DeviceFrame::drawnFrameGeometry;
using DeviceFrame::ArtworkGeometry;
using DeviceFrame::artworkGeometry;
using DeviceFrame::fittedRect;
using DeviceFrame::applyDeviceFrame;

// --- Analysis and conversions ----------------------------------------------

// The dominant, preferably neutral colour of a capture, weighting its centre
// most (opaque sRGB); (0.10, 0.11, 0.13) for an empty picture.
QColor averageEdgeColor(const Picture &image);
QColor averageEdgeColor(const QImage &image);

// The pixels of a unit rectangle (origin top-left; normalised with a minimum
// of 0.02 × 0.02, origin floored, far edges ceiled, kept inside the bitmap),
// one point per pixel; nothing when no pixel remains.
std::optional<Picture> crop(const Picture &image, const QRectF &unitRect);
// The pixels crop() cuts from a bitmap of `pixels`; nothing when none.
std::optional<QRect> cropCut(const QSize &pixels, const QRectF &unitRect);

// The still of a video: the reader's frame (at most `maxDimension` pixels a
// side, upright) as a picture of one point per pixel, or a null picture. The
// reader blocks for at most its own time limit; never call this on the GUI
// thread.
using VideoFrameReadFunction = std::function<QImage(const QString &path, int maxDimension)>;
Picture firstVideoFrame(const QString &path, qreal maxDimension,
                        const VideoFrameReadFunction &reader);

} // namespace ImageProcessing
