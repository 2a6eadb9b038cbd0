#include "canvas/PanelShape.h"

#include "render/PaintBands.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PanelShape {

namespace {

// The part of the outline of the rounded rectangle `shape` (corner radius
// `radius`) that passes through a tile of PaintBands::paintEdges(), reaching
// a pixel past the tile on either side (the clip cuts it there): along a
// straight edge that side's line, in a corner its arc between the two
// sides' lines. The arcs are made as QPainterPath::addRoundedRect() makes
// them, so that they are stroked to the same pixels. Empty for a tile that
// needs the whole outline.
QPainterPath outlineThrough(const QRectF &shape, qreal radius, const QRect &tile, PaintBands::Edge edge)
{
    const qreal left = tile.left() - 1, right = tile.right() + 2;
    const qreal top = tile.top() - 1, bottom = tile.bottom() + 2;
    const qreal x = shape.x(), y = shape.y(), w = shape.width(), h = shape.height();
    QPainterPath part;
    // The radius as a share of half the sides, and back, as addRoundedRect() has it.
    radius = std::min(radius, std::min(w, h) / 2);
    const qreal xShare = 100 * std::min(radius, w / 2) / (w / 2);
    const qreal yShare = 100 * std::min(radius, h / 2) / (h / 2);
    const qreal arcWidth = w * xShare / 100, arcHeight = h * yShare / 100;
    const bool round = std::isfinite(radius) && radius > 0;
    switch (edge) {
    case PaintBands::Edge::top:
        part.moveTo(left, y);
        part.lineTo(right, y);
        break;
    case PaintBands::Edge::bottom:
        part.moveTo(left, y + h);
        part.lineTo(right, y + h);
        break;
    case PaintBands::Edge::left:
        part.moveTo(x, top);
        part.lineTo(x, bottom);
        break;
    case PaintBands::Edge::right:
        part.moveTo(x + w, top);
        part.lineTo(x + w, bottom);
        break;
    case PaintBands::Edge::topLeft:
        part.moveTo(x, bottom);
        if (round)
            part.arcTo(x, y, arcWidth, arcHeight, 180, -90);
        else
            part.lineTo(x, y);
        part.lineTo(right, y);
        break;
    case PaintBands::Edge::topRight:
        part.moveTo(left, y);
        if (round)
            part.arcTo(x + w - arcWidth, y, arcWidth, arcHeight, 90, -90);
        else
            part.lineTo(x + w, y);
        part.lineTo(x + w, bottom);
        break;
    case PaintBands::Edge::bottomRight:
        part.moveTo(x + w, top);
        if (round)
            part.arcTo(x + w - arcWidth, y + h - arcHeight, arcWidth, arcHeight, 0, -90);
        else
            part.lineTo(x + w, y + h);
        part.lineTo(left, y + h);
        break;
    case PaintBands::Edge::bottomLeft:
        part.moveTo(right, y + h);
        if (round)
            part.arcTo(x, y + h - arcHeight, arcWidth, arcHeight, 270, -90);
        else
            part.lineTo(x, y + h);
        part.lineTo(x, top);
        break;
    case PaintBands::Edge::whole:
        break;
    }
    return part;
}

} // namespace


QPainterPath path(const QRectF &rect, qreal radius)
{
    QPainterPath shape;
    // A radius over half the shorter side gives a capsule (round ends), not
    // the elliptic corners QPainterPath would make of it.
    radius = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    if (std::isfinite(radius) && radius > 0)
        shape.addRoundedRect(rect, radius, radius);
    else
        shape.addRect(rect);
    return shape;
}

bool contains(const QRectF &rect, qreal radius, const QPointF &point)
{
    // Half-open on the right and bottom edges, like a widget's pixels.
    if (point.x() < rect.left() || point.y() < rect.top() || point.x() >= rect.right()
        || point.y() >= rect.bottom())
        return false;
    return path(rect, radius).contains(point);
}

void strokeOutline(QPainter &painter, const QRectF &rect, qreal radius)
{
    if (!rect.isValid())
        return;
    // The line is centred on the edge, so half a pixel of it lies outside;
    // it goes no deeper inside than the corner's radius and a pixel or two.
    const QRect border = rect.toAlignedRect().adjusted(-1, -1, 1, 1);
    const int depth = int(std::ceil(std::max(radius, 0.0))) + 3;
    const QPainterPath whole = path(rect, radius);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    PaintBands::paintEdges(painter, border, depth, [&](const QRect &tile, PaintBands::Edge edge) {
        const QPainterPath part = outlineThrough(rect, radius, tile, edge);
        painter.drawPath(part.isEmpty() ? whole : part);
    });
    painter.restore();
}

} // namespace PanelShape
