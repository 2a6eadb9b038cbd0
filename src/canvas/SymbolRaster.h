#pragma once

#include <QImage>
#include <QString>

// How a symbol's SVG becomes pixels, in one place for the program and for the
// tool that draws the common sizes at build time (SymbolMasks): the drawing
// at `pixels` × `pixels`, antialiased, in the SVG's own colours (the caller
// keeps only its coverage). A null image when the file cannot be read.
namespace SymbolRaster {

QImage render(const QString &svgPath, int pixels);

// The coverage of a drawing as an image of the same size: premultiplied
// white, alpha as in `alpha` (one byte a pixel, rows of `pixels` bytes).
QImage coverage(const uchar *alpha, int pixels);

} // namespace SymbolRaster
