#include "canvas/SoftDepth.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelShape.h"
#include "render/PaintBands.h"
#include "render/ShadowPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace SoftDepth {

QMarginsF shadowReach()
{
    // The shadow painter's blur reaches three standard deviations (half the
    // blur radius each) and a little more.
    const qreal reach = 3 * ChromeLook::wideShadowBlur / 2 + 2;
    return QMarginsF(reach, reach - ChromeLook::wideShadowOffsetY, reach, reach + ChromeLook::wideShadowOffsetY);
}

namespace {

ShadowSpec contactShadow()
{
    return ShadowSpec{ChromeLook::black(ChromeLook::contactShadowOpacity), ChromeLook::contactShadowBlur,
                      QPointF(0, ChromeLook::contactShadowOffsetY)};
}

ShadowSpec wideShadow()
{
    return ShadowSpec{ChromeLook::black(ChromeLook::wideShadowOpacity), ChromeLook::wideShadowBlur,
                      QPointF(0, ChromeLook::wideShadowOffsetY)};
}

} // namespace

void paintShadows(QPainter &painter, const QRectF &panel, qreal radius)
{
    if (!panel.isValid())
        return;
    // Under the panel: the contact shadow lies under the wide one.
    ShadowPainter::drawRoundedRectShadow(painter, contactShadow(), panel, radius);
    ShadowPainter::drawRoundedRectShadow(painter, wideShadow(), panel, radius);
}

void prepareShadows(const QRectF &panel, qreal radius, const QRect &window)
{
    if (!panel.isValid())
        return;
    for (const ShadowSpec &shadow : {contactShadow(), wideShadow()})
        ShadowPainter::prepareRoundedRectShadow(shadow, panel, radius, QTransform(), window, QPainter::Antialiasing);
}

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

// Strokes the outline `path` of `shape` in a tile of paintEdges(): just its
// part through the tile where there is one.
void drawThrough(QPainter &painter, const QPainterPath &path, const QRectF &shape, qreal radius, const QRect &tile,
                 PaintBands::Edge edge)
{
    const QPainterPath part = outlineThrough(shape, radius, tile, edge);
    painter.drawPath(part.isEmpty() ? path : part);
}

// The outer rim and, with `withInner`, the inner one just inside it. Each is
// stroked along the panel's edges only (a one-pixel line along a wide
// panel's edge is one span per pixel, which Qt would otherwise hand to its
// thread pool in parts).
void strokeRims(QPainter &painter, const QRectF &panel, qreal radius, bool withInner)
{
    if (!panel.isValid())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    // The outer rim's line is centred on the panel's edge, so half a pixel of
    // it lies outside. Neither line goes deeper inside than the corner's
    // radius and a pixel or two.
    const QRect border = panel.toAlignedRect().adjusted(-1, -1, 1, 1);
    const int depth = int(std::ceil(std::max(radius, 0.0))) + 3;

    QLinearGradient gradient(panel.topLeft(), panel.bottomRight());
    gradient.setColorAt(0, ChromeLook::white(ChromeLook::outerRimOpacities[0]));
    gradient.setColorAt(0.5, ChromeLook::white(ChromeLook::outerRimOpacities[1]));
    gradient.setColorAt(1, ChromeLook::black(ChromeLook::outerRimOpacities[2]));
    QPen outer(QBrush(gradient), ChromeLook::rimWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(outer);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const QPainterPath outerPath = PanelShape::path(panel, radius);
    PaintBands::paintEdges(painter, border, depth, [&](const QRect &tile, PaintBands::Edge edge) {
        drawThrough(painter, outerPath, panel, radius, tile, edge);
    });

    const QRectF inner = panel.adjusted(1, 1, -1, -1);
    if (withInner && inner.isValid()) {
        painter.setPen(QPen(ChromeLook::black(ChromeLook::innerRimOpacity), ChromeLook::rimWidth, Qt::SolidLine,
                            Qt::FlatCap, Qt::MiterJoin));
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        const QPainterPath innerPath = PanelShape::path(inner, std::max(radius - 1, 0.0));
        PaintBands::paintEdges(painter, border, depth, [&](const QRect &tile, PaintBands::Edge edge) {
            drawThrough(painter, innerPath, inner, std::max(radius - 1, 0.0), tile, edge);
        });
    }
    painter.restore();
}

} // namespace

void paintRims(QPainter &painter, const QRectF &panel, qreal radius)
{
    strokeRims(painter, panel, radius, true);
}

void paintOuterRim(QPainter &painter, const QRectF &panel, qreal radius)
{
    strokeRims(painter, panel, radius, false);
}

} // namespace SoftDepth
