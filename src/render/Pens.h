#pragma once

#include <QColor>
#include <QPen>

// Pens with every setting spelled out. Qt's defaults are not the drawings':
// square caps, bevel joins and a miter limit of 2, and dash lengths counted
// in pen widths. Every stroke of the renderer and the canvas takes its pen
// from here.
namespace Pens {

// A solid pen: `width` in drawing units, miter limit 10.
QPen stroke(const QColor &color, qreal width, Qt::PenCapStyle cap = Qt::FlatCap,
            Qt::PenJoinStyle join = Qt::MiterJoin);

// A dashed pen whose dashes and gaps are `on` and `off` drawing units long
// (not multiples of the width): 7 on / 5 off at width 2 draws 7-unit dashes.
QPen dashed(const QColor &color, qreal width, qreal on, qreal off, Qt::PenCapStyle cap = Qt::FlatCap,
            Qt::PenJoinStyle join = Qt::MiterJoin);

} // namespace Pens
