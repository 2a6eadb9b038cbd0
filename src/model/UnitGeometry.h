#pragma once

#include <QRectF>
#include <QSizeF>

// Geometry shared by every producer and renderer of annotations.
namespace UnitGeometry {

// A rectangle with a negative width or height made positive, the origin moved
// to the other edge (exact arithmetic, no fuzz).
QRectF standardized(const QRectF &rect);

// Clamp into the unit square, origin first and then the size: a rectangle that
// starts near the right or bottom edge keeps only what remains up to the edge
// (its size may end below the minimum, even 0).
QRectF normalizedUnitRect(const QRectF &rect, const QSizeF &minimumSize = QSizeF(0, 0));

// Clamp into the unit square keeping the size: the size is clamped first
// (at least the minimum, at most 1), then the origin moves so the rectangle fits.
QRectF constrainedUnitRect(const QRectF &rect, const QSizeF &minimumSize = QSizeF(0.035, 0.035));

} // namespace UnitGeometry

// Where the magnifier's enlarged copy of `sourceRect` goes on a drawing area of
// `canvasSize` (origin at 0,0). `flippedY` is true when y grows downward. The
// result is in the same units and frame as `sourceRect`.
QRectF magnifierPopoutRect(const QRectF &sourceRect, const QSizeF &canvasSize, double zoom, bool flippedY);
