#pragma once

#include <QString>
#include <QtGlobal>

// The coverage of every symbol at the sizes the views draw most, drawn from
// the SVGs at build time (resources/symbols, SymbolRaster::render): a window
// shows its icons without reading and drawing the SVGs first.
namespace SymbolMasks {

// The sizes (pixels) drawn at build time.
const int *sizes(int *count);
// The coverage of `name` at `pixels` × `pixels` (one byte a pixel, rows of
// `pixels` bytes), or null when it was not drawn at build time.
const uchar *find(const QString &name, int pixels);

} // namespace SymbolMasks
