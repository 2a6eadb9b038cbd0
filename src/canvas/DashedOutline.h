#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A rounded rectangle's outline drawn dashed, as a dashed pen draws the
// rounded-rectangle path (the pattern starts where the path starts, at the
// top of the left edge, and runs clockwise) with flat caps, but dash by
// dash: the dashes on a straight side are filled as rectangles, the few that
// run round a corner stroked as short paths. The raster engine fills a dashed path over the whole of its
// bounding box, so a large outline drawn as one path costs what its area
// does; dash by dash it costs what its length does.
namespace DashedOutline {

// `width` and the dash and gap lengths `on` and `off` are in drawing units.
// The corner radius is cut to half the side it lies on. The painter's pen
// and brush are changed.
void draw(QPainter &painter, const QRectF &rect, qreal cornerRadius, const QColor &color, qreal width, qreal on,
          qreal off);

} // namespace DashedOutline
