/*
 * Builds QPens with cap, join, miter limit and cosmetic flag all set explicitly; the dashed pen
 * starts from the solid one and only adds a dash pattern.
 */
#include "render/Pens.h"

#include <QList>

#include <algorithm>

namespace Pens {

QPen stroke(const QColor &color, qreal width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(color, width);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    pen.setMiterLimit(10);
    pen.setCosmetic(false);
    return pen;
}

QPen dashed(const QColor &color, qreal width, qreal on, qreal off, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen = stroke(color, width, cap, join);
    // QPen counts dash lengths in pen widths.
    const qreal unit = std::max<qreal>(width, 1e-6);
    // Width 2 with 7 on and 5 off gives {3.5, 2.5}; negative lengths become 0, and the 1e-6 floor
    // keeps a zero width from dividing by zero.
    pen.setDashPattern(QList<qreal>{std::max<qreal>(on, 0) / unit, std::max<qreal>(off, 0) / unit});
    return pen;
}

} // namespace Pens
