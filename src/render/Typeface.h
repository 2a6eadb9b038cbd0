#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

// The one typeface of the program's drawn text (export badges, step numbers,
// previews): Inter, which has every weight the drawings use, Black included
// (the usual default, DejaVu Sans, has no Black). Its faces come from the
// Debian package fonts-inter and are loaded into the application's font
// database once, on first use.
namespace Typeface {

// The family name to use ("Inter" when its faces could be loaded, else the
// application's default family).
QString family();

// A font of `points` (fractional sizes allowed) and `weight` for drawing on
// `device`. Sizes are the drawing's own units: a QImage reports 96 dpi, so
// the point size is converted for the device so that a 20-point font has a
// 20-unit em on it, as on a 72-dpi page.
QFont font(qreal points, QFont::Weight weight, const QPaintDevice *device);

} // namespace Typeface
