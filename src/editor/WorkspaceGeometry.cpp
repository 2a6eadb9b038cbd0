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

qreal canvasAspectRatio(const QString &ratio, qreal autoRatio)
{
    if (ratio == QLatin1String("16:9"))
        return 16.0 / 9.0;
    if (ratio == QLatin1String("4:3"))
        return 4.0 / 3.0;
    if (ratio == QLatin1String("1:1"))
        return 1.0;
    if (ratio == QLatin1String("9:16"))
        return 9.0 / 16.0;
    return autoRatio;
}

qreal autoCanvasAspectRatio(const std::optional<QSizeF> &framedSize, qreal inset, qreal padding,
                            bool hasActiveBackground, bool hasDeviceFrame)
{
    if (!framedSize)
        return 16.0 / 9.0;
    const qreal insetTerm = hasActiveBackground && !hasDeviceFrame ? inset * 2 : 0;
    const qreal paddingTerm = hasActiveBackground ? padding * 2 : 0;
    return (framedSize->width() + insetTerm + paddingTerm)
        / std::max(framedSize->height() + insetTerm + paddingTerm, qreal(1));
}

QSizeF fittedCanvasSize(const QSizeF &available, qreal r)
{
    const qreal w = available.width();
    const qreal h = available.height();
    if (!(w > 0 && h > 0 && r > 0))
        return QSizeF(0, 0);
    if (r < w / h)
        return QSizeF(h * r, h);
    return QSizeF(w, w / r);
}

namespace {

SurfaceShadow surfaceShadow(qreal s, bool casts, qreal opacity, qreal radius, qreal y)
{
    if (!casts)
        return {};
    return {s / 120 * opacity, s * radius, 0, s * y};
}

} // namespace

SurfaceShadow firstSurfaceShadow(qreal shadow, bool hasActiveBackground, bool usesFloatingDeviceFrame)
{
    return surfaceShadow(shadow, hasActiveBackground && !usesFloatingDeviceFrame, 0.48, 0.78, 0.34);
}

SurfaceShadow secondSurfaceShadow(qreal shadow, bool hasActiveBackground, bool usesFloatingDeviceFrame)
{
    return surfaceShadow(shadow, hasActiveBackground && !usesFloatingDeviceFrame, 0.24, 0.28, 0.12);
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
