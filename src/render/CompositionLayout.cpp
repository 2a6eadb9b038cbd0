/*
 * Builds the layout of an exported picture in two stages: the device frame's layout from
 * DeviceFrame::frameLayout, then, only when a backdrop preset or a picture applies, the backdrop
 * geometry from ImageProcessing::composeGeometry around the framed size. Without a backdrop the
 * canvas is the framed capture alone at the origin and `composed` stays false. The other methods
 * map into that canvas: framedToCanvas places frame points inside framedRect, and surfaceOn and
 * framedClipOn redo the surface and its clip at device-pixel edges.
 */
#include "render/CompositionLayout.h"

#include "model/EditorState.h"
#include "render/ImageProcessing.h"
#include "render/PointPainting.h"
#include "render/RenderedImage.h"

#include <cmath>

// Scales each axis by framedRect's size over the frame's, then offsets by framedRect's origin;
// e.g. a 200×100 frame in (50, 20, 400, 200) gives sx = sy = 2, so (10, 10, 20, 20) becomes (70,
// 40, 40, 40). A degenerate frame size yields framedRect itself.
QRectF CompositionLayout::framedToCanvas(const QRectF &rect) const
{
    const QSizeF frameSize = frame.frameSize;
    if (!(frameSize.width() > 0) || !(frameSize.height() > 0))
        return framedRect;
    const qreal sx = framedRect.width() / frameSize.width();
    const qreal sy = framedRect.height() / frameSize.height();
    return QRectF(framedRect.x() + rect.x() * sx, framedRect.y() + rect.y() * sy, rect.width() * sx,
                  rect.height() * sy);
}

QRectF CompositionLayout::captureRect() const
{
    return framedToCanvas(frame.captureRect);
}

QRectF CompositionLayout::surfaceOn(const QTransform &toDevice) const
{
    return PointPainting::reachingCanvasEdges(toDevice, surfaceRect, canvasSize);
}

QPainterPath CompositionLayout::framedClipOn(const QTransform &toDevice) const
{
    // An empty stored clip means the corners cut nothing, so none is rebuilt from the
    // pixel-snapped surface.
    if (framedClip.isEmpty())
        return {};
    return ImageProcessing::surfaceClip(surfaceOn(toDevice), cornerRadius, framedRect);
}

CompositionLayout::Look CompositionLayout::Look::of(const EditorState &state)
{
    Look look;
    look.frame = state.selectedDeviceFrame();
    look.preset = state.selectedPreset();
    look.hasBackgroundImage = !state.customBackgroundImage().isNull();
    look.padding = state.padding();
    look.inset = state.inset();
    look.cornerRadius = state.cornerRadius();
    look.shadow = state.shadow();
    look.ratio = state.ratio();
    look.alignment = state.alignment();
    look.autoBalance = state.autoBalance();
    return look;
}

CompositionLayout CompositionLayout::of(const QSizeF &captureSize, const Look &look,
                                        const QColor &currentInsetColor, bool artworkLoads, bool backdropPicture)
{
    CompositionLayout layout;
    layout.frame = DeviceFrame::frameLayout(look.frame, captureSize, artworkLoads);
    const QSizeF framed = layout.frame.frameSize;
    layout.canvasSize = framed;
    layout.framedRect = QRectF(QPointF(0, 0), framed);
    layout.insetColor = look.autoBalance ? currentInsetColor : ImageProcessing::defaultInsetColor();

    const bool picture = backdropPicture || look.hasBackgroundImage;
    if (look.preset == BackdropPreset::none() && !picture)
        return layout;
    // A background picture together with a device frame flattens the look: no inset, corner radius
    // or shadow.
    const bool flattened = picture && look.frame != DeviceFrameStyle::none;
    const qreal inset = flattened ? 0 : look.inset;
    const ImageProcessing::ComposeGeometry g = ImageProcessing::composeGeometry(
        framed, look.padding, inset, look.ratio, look.alignment);
    // The export leaves a canvas it cannot draw out (see ImageProcessing::compose);
    // the budget is counted at one pixel per point here.
    const qreal w = g.canvasSize.width(), h = g.canvasSize.height();
    // The negated comparisons also reject NaN; a canvas that cannot be drawn leaves the uncomposed
    // layout.
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w) || !std::isfinite(h)
        || !std::isfinite(g.surfaceRect.x()) || !std::isfinite(g.surfaceRect.y()))
        return layout;
    const qreal radius = flattened ? 0 : look.cornerRadius;
    layout.composed = true;
    layout.canvasSize = g.canvasSize;
    layout.surfaceRect = g.surfaceRect;
    layout.framedRect = g.imageRect;
    // A non-finite or non-positive radius is stored as 0.
    layout.cornerRadius = std::isfinite(radius) && radius > 0 ? radius : 0;
    layout.shadow = flattened ? 0 : look.shadow;
    layout.framedClip = ImageProcessing::surfaceClip(layout.surfaceRect, layout.cornerRadius, layout.framedRect);
    return layout;
}
