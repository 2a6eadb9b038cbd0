/*
 * Turns a symbol into a square ARGB image, either by drawing its SVG or by expanding a build-time
 * coverage table into premultiplied white.
 */
#include "canvas/SymbolRaster.h"

#include <QPainter>
#include <QSvgRenderer>

namespace SymbolRaster {

QImage render(const QString &svgPath, int pixels)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    // A new QImage's pixels are uninitialised, so it is cleared before the SVG is drawn over it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return result;
}

QImage coverage(const uchar *alpha, int pixels)
{
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    for (int y = 0; y < pixels; ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < pixels; ++x)
            row[x] = 0x01010101u * alpha[y * pixels + x];
    }
    return result;
}

} // namespace SymbolRaster
