#include "model/AnnotationElement.h"

#include "model/UnitGeometry.h"

AnnotationElement::AnnotationElement(AnnotationTool tool, const QRectF &rect, std::optional<QRectF> popoutRect,
                                     double strength, const QString &text, qint64 sequence)
    : id(QUuid::createUuid())
    , tool(tool)
    , rect(rect)
    , popoutRect(popoutRect)
    , strength(strength)
    , text(text)
    , sequence(sequence)
{
}

bool exactlyEqual(const QRectF &a, const QRectF &b)
{
    // Rectangles compare as areas: a negative size is the same rectangle
    // seen from its other corner.
    const QRectF r = UnitGeometry::standardized(a);
    const QRectF s = UnitGeometry::standardized(b);
    return r.x() == s.x() && r.y() == s.y() && r.width() == s.width() && r.height() == s.height();
}

bool operator==(const AnnotationElement &a, const AnnotationElement &b)
{
    if (a.id != b.id || a.tool != b.tool || !exactlyEqual(a.rect, b.rect))
        return false;
    if (a.popoutRect.has_value() != b.popoutRect.has_value())
        return false;
    if (a.popoutRect && !exactlyEqual(*a.popoutRect, *b.popoutRect))
        return false;
    return a.strength == b.strength && a.text == b.text && a.sequence == b.sequence
        && a.dragStart == b.dragStart;
}

AnnotationResizeHandle AnnotationElement::dragCorner(const QPointF &start, const QPointF &end)
{
    const bool right = end.x() < start.x();
    const bool bottom = end.y() < start.y();
    if (bottom)
        return right ? AnnotationResizeHandle::bottomRight : AnnotationResizeHandle::bottomLeft;
    return right ? AnnotationResizeHandle::topRight : AnnotationResizeHandle::topLeft;
}

QPointF cornerPoint(const QRectF &frame, AnnotationResizeHandle corner)
{
    const QRectF r = frame.normalized();
    switch (corner) {
    case AnnotationResizeHandle::topLeft: return r.topLeft();
    case AnnotationResizeHandle::topRight: return r.topRight();
    case AnnotationResizeHandle::bottomLeft: return r.bottomLeft();
    case AnnotationResizeHandle::bottomRight: return r.bottomRight();
    }
    return r.topLeft();
}

AnnotationResizeHandle oppositeCorner(AnnotationResizeHandle corner)
{
    switch (corner) {
    case AnnotationResizeHandle::topLeft: return AnnotationResizeHandle::bottomRight;
    case AnnotationResizeHandle::topRight: return AnnotationResizeHandle::bottomLeft;
    case AnnotationResizeHandle::bottomLeft: return AnnotationResizeHandle::topRight;
    case AnnotationResizeHandle::bottomRight: return AnnotationResizeHandle::topLeft;
    }
    return AnnotationResizeHandle::bottomRight;
}

namespace {
// The same corner seen in a y-upward frame: top and bottom swap.
AnnotationResizeHandle upsideDown(AnnotationResizeHandle corner)
{
    switch (corner) {
    case AnnotationResizeHandle::topLeft: return AnnotationResizeHandle::bottomLeft;
    case AnnotationResizeHandle::topRight: return AnnotationResizeHandle::bottomRight;
    case AnnotationResizeHandle::bottomLeft: return AnnotationResizeHandle::topLeft;
    case AnnotationResizeHandle::bottomRight: return AnnotationResizeHandle::topRight;
    }
    return corner;
}
} // namespace

QPointF AnnotationElement::lineStart(const QRectF &frame, bool yDown) const
{
    return cornerPoint(frame, yDown ? dragStart : upsideDown(dragStart));
}

QPointF AnnotationElement::lineEnd(const QRectF &frame, bool yDown) const
{
    const AnnotationResizeHandle end = oppositeCorner(dragStart);
    return cornerPoint(frame, yDown ? end : upsideDown(end));
}
