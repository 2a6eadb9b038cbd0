#pragma once

#include <QImage>
#include <QRect>

// The two image filters of the editor and the export, written on QImage so
// that they can be computed over just the part of a capture an annotation
// shows. Computing a region gives exactly the pixels that filtering the whole
// image would give inside that region: each filter reads the neighbourhood it
// needs (a pixelation cell, the blur kernel's reach) from the source and
// clamps at the source's own edges, never at the region's.
//
// Both work on premultiplied ARGB32 pixels in bitmap pixels (not points) and
// return an image of the region's size (the region is first intersected with
// the source), or a null image when there is nothing to filter or memory for
// the result cannot be had. Callers decide what a null result means.
namespace PixelFilters {

// Block pixelation with square cells of `cellSize` pixels.
// Decisions (the behaviour asked for leaves them open):
// - the grid is anchored at the bitmap's top-left pixel: cells cover
//   [i·c, (i+1)·c) on both axes, c = max(1, round(cellSize)); cells at the
//   right and bottom edges are cut off by the image;
// - a cell's colour is the mean of the pixels of the cell inside the image
//   (premultiplied channels averaged, rounded to nearest), so a cell shows no
//   single original pixel.
QImage pixelate(const QImage &source, qreal cellSize, const QRect &region);
QImage pixelate(const QImage &source, qreal cellSize);

// Gaussian blur with standard deviation `sigma` pixels (the radius callers
// pass is used as sigma), approximated by three successive box blurs per axis
// whose combined variance is closest to sigma² (the usual box-sizes rule).
// Edge pixels repeat outward without end, so the borders do not fade.
QImage gaussianBlur(const QImage &source, qreal sigma, const QRect &region);
QImage gaussianBlur(const QImage &source, qreal sigma);

// How far (pixels, per side) the blur of `sigma` reads beyond a pixel.
int blurReach(qreal sigma);

} // namespace PixelFilters
