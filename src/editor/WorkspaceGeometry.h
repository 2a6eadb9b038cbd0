#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>

// The arithmetic of the canvas workspace: zoom, canvas ratio, fitting, the
// surface's shadows and the choice of backdrop layer. Pure functions.
namespace WorkspaceGeometry {

// The key under which the zoom choice is stored, and its default.
QString zoomKey();
QString defaultZoom();

// "50%" → 0.5, "79%" → 0.79, anything else ("100%", "Fit", unknown) → 1.
qreal zoomScale(const QString &canvasZoom);

// "16:9", "4:3", "1:1", "9:16" by exact comparison; anything else ("Auto"
// included) gives autoRatio.
qreal canvasAspectRatio(const QString &ratio, qreal autoRatio);

// The ratio "Auto": 16 / 9 without a capture; otherwise the framed capture's
// size (framedSize) with twice the inset (only with a backdrop and no device
// frame) and twice the padding (only with a backdrop) added to both sides;
// the height is at least 1.
qreal autoCanvasAspectRatio(const std::optional<QSizeF> &framedSize, qreal inset, qreal padding,
                            bool hasActiveBackground, bool hasDeviceFrame);

// The largest size of ratio r inside `available`; 0 × 0 unless width,
// height and r are all greater than 0 (NaN fails too).
QSizeF fittedCanvasSize(const QSizeF &available, qreal r);

struct SurfaceShadow
{
    qreal opacity = 0; // of black
    qreal radius = 0;
    qreal x = 0;
    qreal y = 0;

    friend bool operator==(const SurfaceShadow &, const SurfaceShadow &) = default;
};

// The two shadows of the surface for shadow strength S: all zero unless a
// backdrop is active and no device frame floats on it.
SurfaceShadow firstSurfaceShadow(qreal shadow, bool hasActiveBackground, bool usesFloatingDeviceFrame);
SurfaceShadow secondSurfaceShadow(qreal shadow, bool hasActiveBackground, bool usesFloatingDeviceFrame);

// The surface is at most this wide while a backdrop is active.
constexpr qreal maximumSurfaceWidthOnBackdrop = 920;
// The canvas area's inset from the workspace's edges, and the gap above the status line.
constexpr qreal canvasAreaInset = 34;
constexpr qreal statusSpacing = 16;
// Duration of the zoom animation, milliseconds.
constexpr int zoomAnimationMs = 180;

// What lies behind the surface, the first that applies.
enum class BackdropLayer {
    video,    // looping on and a video path set
    photo,    // a background picture
    none,     // no backdrop: the workspace fill shows
    fill,     // the preset's gradient or plain colour
};

BackdropLayer backdropLayer(bool loopingBackgrounds, bool hasVideoPath, bool hasBackgroundImage,
                            bool presetIsNone);

} // namespace WorkspaceGeometry
