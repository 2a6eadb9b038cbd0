/*
 * Paints the soft depth of a rounded panel: two shadows beneath it, a contact shadow and a wide
 * one, from ChromeLook's settings, and rims along its edge. prepareShadows readies the same two
 * shadows, in the same order, for a window mapped to device pixels, and shadowReach gives how far
 * past the panel the wide shadow reaches. Every entry point does nothing for an invalid panel.
 */
#include "canvas/SoftDepth.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelShape.h"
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
    // The wide shadow is moved down by its offset, so it reaches that much less above the panel
    // and that much more below; with a blur of 20 and an offset of 4, the margins are 32, 28, 32
    // and 36.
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

void prepareShadows(const QRectF &panel, qreal radius, const QRect &window, const QTransform &toDevice)
{
    if (!panel.isValid())
        return;
    // The window in device pixels, widened to whole pixels by toAlignedRect so no part of it is
    // cut off.
    const QRect deviceWindow = toDevice.mapRect(QRectF(window)).toAlignedRect();
    for (const ShadowSpec &shadow : {contactShadow(), wideShadow()})
        ShadowPainter::prepareRoundedRectShadow(shadow, panel, radius, toDevice, deviceWindow, QPainter::Antialiasing);
}

namespace {

// The outer rim (centred on the panel's edge) and, with `withInner`, the
// inner one just inside it.
void strokeRims(QPainter &painter, const QRectF &panel, qreal radius, bool withInner)
{
    if (!panel.isValid())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    QLinearGradient gradient(panel.topLeft(), panel.bottomRight());
    gradient.setColorAt(0, ChromeLook::white(ChromeLook::outerRimOpacities[0]));
    gradient.setColorAt(0.5, ChromeLook::white(ChromeLook::outerRimOpacities[1]));
    gradient.setColorAt(1, ChromeLook::black(ChromeLook::outerRimOpacities[2]));
    QPen outer(QBrush(gradient), ChromeLook::rimWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(outer);
    // Plus adds the gradient's light to what lies beneath, brightening the edge toward the top
    // left.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    PanelShape::strokeOutline(painter, panel, radius);

    // The inner rim lies one point inside the outer one, with its radius one smaller, never below
    // zero.
    const QRectF inner = panel.adjusted(1, 1, -1, -1);
    if (withInner && inner.isValid()) {
        painter.setPen(QPen(ChromeLook::black(ChromeLook::innerRimOpacity), ChromeLook::rimWidth, Qt::SolidLine,
                            Qt::FlatCap, Qt::MiterJoin));
        // Multiply darkens what lies beneath, so the inner rim reads as a shade just inside the
        // bright edge.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        PanelShape::strokeOutline(painter, inner, std::max(radius - 1, 0.0));
    }
    // Restores the painter's pen, brush, hint and composition mode for the caller.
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
