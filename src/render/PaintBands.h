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
// A large antialiased rounded shape: up to three spans a row (an edge pixel
// on either side of the run inside).
constexpr int surfaceRows = 24;

// Whether `painter` maps its coordinates to the device by a move of whole
// pixels only (what drawing in bands, or a picture at whole pixels, needs to
// give the pixels a direct drawing gives).
bool movesByWholePixels(const QPainter &painter);

// Calls `paint` once per band of `rows` rows of `area` (painter
// coordinates, whole pixels), with the painter clipped to the band; its
// state is restored after each band. `paint` must draw nothing outside
// `area`. Under a scale (the painter's or the screen's) the bands are rows
// of the device pixels (PointPainting) `area` covers;
// under a rotation or shear, or on a thread of Qt's pool (where Qt keeps
// every fill whole), `paint` is called once, without bands.
void paint(QPainter &painter, const QRect &area, const std::function<void()> &paint, int rows = smallShapeRows);

// For drawings that lie along the edges of `area` only, such as the outline
// of a rounded rectangle: calls `paint` once per tile of the border of
// `area` that is `depth` pixels deep, with the painter clipped to the tile,
// and never for the inside. A line along a long edge is one span per pixel,
// so the edges go in short pieces and the corners in bands of a few rows.
// `paint` must draw nothing farther than `depth` pixels inside `area`'s
// edges (a rounded outline: its corner radius and pen width, and the odd
// pixel of antialiasing). Tiles that lie outside the painter's clip are
// skipped. Under a transform other than a move by whole device pixels, or
// on a thread of Qt's pool, `paint` is called once.
void paintEdges(QPainter &painter, const QRect &area, int depth, const std::function<void()> &paint);

// Which part of the border a tile of paintEdges() lies on. A tile on a
// straight edge lies between the corners, more than `depth` pixels from the
// ends of that edge; a corner tile lies within `depth` pixels of its two
// edges, and no farther along them than half the area's width or height.
// `whole` is a tile of a border too small for straight pieces (inside
// between its corners), which the whole drawing must be made for.
enum class Edge { whole, top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

// The same, with the tile and its place given to `paint`: an outline can
// draw just its part that passes through the tile (the same pixels as the
// whole outline clipped to the tile).
void paintEdges(QPainter &painter, const QRect &area, int depth,
                const std::function<void(const QRect &tile, Edge edge)> &paint);

} // namespace PaintBands
