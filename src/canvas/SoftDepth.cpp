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

// Strokes the outline `path` of the rounded rectangle `shape` with the
// painter's pen, in a tile of PaintBands::paintEdges(): between the corners
// the outline is a straight line along one side, and only that line (a
// pixel longer than the tile at either end, the clip cuts it) is stroked.
void drawAlongEdge(QPainter &painter, const QPainterPath &path, const QRectF &shape, const QRect &tile,
                   PaintBands::Edge edge)
{
    const qreal left = tile.left() - 1, right = tile.right() + 2;
    const qreal top = tile.top() - 1, bottom = tile.bottom() + 2;
    switch (edge) {
    case PaintBands::Edge::top:
        painter.drawLine(QPointF(left, shape.top()), QPointF(right, shape.top()));
        return;
    case PaintBands::Edge::bottom:
        painter.drawLine(QPointF(left, shape.bottom()), QPointF(right, shape.bottom()));
        return;
    case PaintBands::Edge::left:
        painter.drawLine(QPointF(shape.left(), top), QPointF(shape.left(), bottom));
        return;
    case PaintBands::Edge::right:
        painter.drawLine(QPointF(shape.right(), top), QPointF(shape.right(), bottom));
        return;
    case PaintBands::Edge::whole:
        break;
    }
    painter.drawPath(path);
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
        drawAlongEdge(painter, outerPath, panel, tile, edge);
    });

    const QRectF inner = panel.adjusted(1, 1, -1, -1);
    if (withInner && inner.isValid()) {
        painter.setPen(QPen(ChromeLook::black(ChromeLook::innerRimOpacity), ChromeLook::rimWidth, Qt::SolidLine,
                            Qt::FlatCap, Qt::MiterJoin));
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        const QPainterPath innerPath = PanelShape::path(inner, std::max(radius - 1, 0.0));
        PaintBands::paintEdges(painter, border, depth, [&](const QRect &tile, PaintBands::Edge edge) {
            drawAlongEdge(painter, innerPath, inner, tile, edge);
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
