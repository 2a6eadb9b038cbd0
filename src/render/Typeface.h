#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;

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

// Text at an exact, fractional size (a 21.6-unit label is 21.6 units, not
// 22). Qt's font engines load whole pixel sizes only, so the text is laid out
// unhinted at a large whole size and scaled to the size asked for; measuring
// and drawing use the same layout. Sizes are drawing units, as for font().
QSizeF measure(const QString &text, qreal size, QFont::Weight weight, const QPaintDevice *device);
// Draws `text` from the top-left of `rect` (not clipped to it) in the
// painter's current pen colour.
void draw(QPainter &painter, const QRectF &rect, const QString &text, qreal size, QFont::Weight weight);

} // namespace Typeface
