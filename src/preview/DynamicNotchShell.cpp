#include "preview/DynamicNotchShell.h"

#include "render/ShadowPainter.h"

#include <QLinearGradient>
#include <QPainter>

namespace DynamicNotchShell {
namespace {

const ShadowSpec &farShadow()
{
    static const ShadowSpec shadow{QColor::fromRgbF(0, 0, 0, 0.32), 20, QPointF(0, 12)};
    return shadow;
}

const ShadowSpec &nearShadow()
{
    static const ShadowSpec shadow{QColor::fromRgbF(0, 0, 0, 0.22), 1, QPointF(0, 1)};
    return shadow;
}

void paintBody(QPainter &p, const QRectF &rect, const DynamicNotchShape &shape,
               const std::function<void(QPainter &)> &content)
{
    const QPainterPath outline = shape.path(rect);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(outline);

    // Opaque black: the shell floats over other windows, whose pixels it
    // cannot read to blur, and a compositor would show them sharply through
    // a translucent black.
    p.fillPath(outline, Qt::black);

    if (content) {
        p.save();
        content(p);
        p.restore();
    }

    // A faint light rim from the top-leading to the bottom-trailing corner.
    QLinearGradient rim(rect.topLeft(), rect.bottomRight());
    rim.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.07));
    rim.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.018));
    rim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.18));
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.strokePath(outline, QPen(QBrush(rim), 1));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.strokePath(outline, QPen(QColor::fromRgbF(0, 0, 0, 0.34), 1));
    p.restore();
}

} // namespace

QRectF paintedBounds(const QRectF &rect)
{
    // The far shadow: blur 20 below an offset of 12, the near one inside it.
    return rect.adjusted(-farShadow().blurRadius * 2, -farShadow().blurRadius * 2,
                         farShadow().blurRadius * 2, farShadow().blurRadius * 2 + farShadow().offset.y());
}

qreal shadowReachBelow()
{
    // The shadow painter's blur reaches three standard deviations (half the
    // blur radius each) and a little more.
    return farShadow().offset.y() + 3 * farShadow().blurRadius / 2 + 2;
}

void paint(QPainter &painter, const QRectF &rect, const DynamicNotchShape &shape,
           const std::function<void(QPainter &)> &content, bool shadows)
{
    if (rect.isEmpty())
        return;
    if (!shadows) {
        paintBody(painter, rect, shape, content);
        return;
    }
    const QRectF bounds = paintedBounds(rect);
    // The near shadow lies under the far one: it is the outer modifier.
    ShadowPainter::drawWithShadow(painter, nearShadow(), bounds, [&](QPainter &outer) {
        ShadowPainter::drawWithShadow(outer, farShadow(), rect, [&](QPainter &inner) {
            paintBody(inner, rect, shape, content);
        });
    });
}

} // namespace DynamicNotchShell

void dynamicNotchShell(QPainter &painter, const QRectF &rect, qreal radius, bool isExpanded,
                       const std::function<void(QPainter &)> &content)
{
    const DynamicNotchShape shape{radius, isExpanded ? DynamicNotchShape::expandedShoulderDepth : 0};
    DynamicNotchShell::paint(painter, rect, shape, content);
}
