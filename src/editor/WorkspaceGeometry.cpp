/*
 * Stateless helpers for the canvas workspace: the zoom setting's key and default, the scale for a
 * zoom label, fitting a ratio inside a box, and picking the backdrop layer.
 */
#include "editor/WorkspaceGeometry.h"

#include <algorithm>

namespace WorkspaceGeometry {

QString zoomKey()
{
    return QStringLiteral("canvasZoom");
}

QString defaultZoom()
{
    return QStringLiteral("Fit");
}

qreal zoomScale(const QString &canvasZoom)
{
    if (canvasZoom == QLatin1String("50%"))
        return 0.5;
    if (canvasZoom == QLatin1String("79%"))
        return 0.79;
    return 1.0;
}

QSizeF fittedCanvasSize(const QSizeF &available, qreal r)
{
    const qreal w = available.width();
    const qreal h = available.height();
    if (!(w > 0 && h > 0 && r > 0))
        return QSizeF(0, 0);
    // A ratio below the box's own is limited by height: in 800 × 400 (ratio 2), r = 1.5 gives 600
    // × 400, and r = 3 gives 800 × 266.7.
    if (r < w / h)
        return QSizeF(h * r, h);
    return QSizeF(w, w / r);
}

BackdropLayer backdropLayer(bool loopingBackgrounds, bool hasVideoPath, bool hasBackgroundImage,
                            bool presetIsNone)
{
    if (loopingBackgrounds && hasVideoPath)
        return BackdropLayer::video;
    if (hasBackgroundImage)
        return BackdropLayer::photo;
    if (presetIsNone)
        return BackdropLayer::none;
    return BackdropLayer::fill;
}

} // namespace WorkspaceGeometry
