#pragma once

#include <QSizeF>
#include <QString>


// The arithmetic of the canvas workspace: zoom, fitting and the choice of
// backdrop layer. Pure functions.
namespace WorkspaceGeometry {

// The key under which the zoom choice is stored, and its default.
QString zoomKey();
QString defaultZoom();

// "50%" → 0.5, "79%" → 0.79, anything else ("100%", "Fit", unknown) → 1.
qreal zoomScale(const QString &canvasZoom);

// The largest size of ratio r inside `available`; 0 × 0 unless width,
// height and r are all greater than 0 (NaN fails too).
QSizeF fittedCanvasSize(const QSizeF &available, qreal r);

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
