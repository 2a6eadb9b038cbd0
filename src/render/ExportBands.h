#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include <functional>

// Paints a large picture in horizontal bands of rows, several bands at once.
// Each band gets a painter of its own on a device that holds only the band's
// rows of `image`; its window is the whole image, so the painting code works
// in the image's own coordinates and everything outside the band simply
// falls off the device. Painting code that steps out of the world transform
// sets the world transform to the identity (see PointPainting) and keeps the
// viewport.
//
// Bands are painted on Qt's global thread pool (see paint()).
namespace ExportBands {

inline constexpr int kRows = 96;

// Calls `paint(painter, band)` for every band of `image` (band: the rows it
// covers, in image coordinates) and returns when all are painted. A small
// image is painted in one piece on the calling thread, with a plain painter
// on the image itself; so is any image when `rows` covers its height.
void paint(QImage &image, const std::function<void(QPainter &, const QRect &)> &paint, int rows = kRows);

// Whether the calling thread is painting one of several bands at once: the
// work inside a band then stays on its thread (the bands already keep every
// core busy).
bool sharingCores();

} // namespace ExportBands
