#pragma once

#include <QRect>

#include <functional>

class QPainter;

// Qt's raster engine hands a fill of many spans (the runs of pixels of equal
// coverage, row by row) to its thread pool in parts and waits for all of
// them; for the small antialiased shapes of a control, that hand-over costs
// more than the fill. Drawn in bands of a few rows, each through a clip, a
// fill or a picture gives the same pixels (a clip only leaves pixels out,
// each pixel goes through the same steps in its band) with every part filled
// at once. A line one pixel wide is stepped along by Qt from where the clip
// cuts it, so in the odd pixel next to a band's edge it can come out one
// level lighter or darker.
namespace PaintBands {

// Rows per band: few enough that no band reaches the span count at which Qt
// splits a fill (96): for the antialiased shapes of a small control, and for
// rectangles (one span a row).
constexpr int smallShapeRows = 8;
constexpr int rectangleRows = 64;

// Whether `painter` maps its coordinates to the device by a move of whole
// pixels only (what drawing in bands, or a picture at whole pixels, needs to
// give the pixels a direct drawing gives).
bool movesByWholePixels(const QPainter &painter);

// Calls `paint` once per band of `rows` rows of `area` (painter
// coordinates, whole pixels), with the painter clipped to the band; its
// state is restored after each band. `paint` must draw nothing outside
// `area`. Under a transform other than a move by whole device pixels,
// `paint` is called once, without bands.
void paint(QPainter &painter, const QRect &area, const std::function<void()> &paint, int rows = smallShapeRows);

} // namespace PaintBands
