#include "render/PaintedBounds.h"

#include "render/ImageProcessing.h"
#include "render/PixelFilters.h"
#include "render/Typeface.h"

#include <algorithm>
#include <cmath>

namespace PaintedBounds {

namespace {

// Antialiasing touches up to one point past a shape's edge.
constexpr qreal kEdge = 1;

QRectF grown(const QRectF &rect, qreal by)
{
    return rect.adjusted(-by, -by, by, by);
}

QRectF around(std::initializer_list<QPointF> points, qreal by)
{
    qreal left = points.begin()->x(), right = left, top = points.begin()->y(), bottom = top;
    for (const QPointF &p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(left - by, top - by, right - left + 2 * by, bottom - top + 2 * by);
}

// Text is laid out from its measured box; glyphs may overhang it a little.
qreal textOverhang(qreal fontSize)
{
    return kEdge + fontSize / 4;
}

QRectF textBadge(const AnnotationElement &element, const AnnotationLook &look, const QRectF &rect,
                 const QPaintDevice *device)
{
    const QString text = element.text.isEmpty() ? look.emptyText : element.text;
    const qreal fontSize = AnnotationPainter::textFontSize(look, rect.height(), element.strength);
    const QSizeF size = Typeface::measure(text, fontSize, QFont::Bold, device);
    const QRectF badge(rect.center().x() - (size.width() + 24) / 2, rect.center().y() - (size.height() + 16) / 2,
                       size.width() + 24, size.height() + 16);
    return grown(badge, textOverhang(fontSize));
}

QRectF counter(const AnnotationElement &element, const QRectF &rect, const QPaintDevice *device)
{
    const qreal d = ImageProcessing::counterDiameter(element.strength);
    const QRectF circle(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    const qreal fontSize = ImageProcessing::counterFontSize(element.strength);
    const QSizeF m = Typeface::measure(QString::number(element.sequence), fontSize, QFont::Black, device);
    const QRectF label(circle.center().x() - m.width() / 2, circle.center().y() - m.height() / 2, m.width(),
                       m.height());
    return grown(circle, kEdge).united(grown(label, textOverhang(fontSize)));
}

QRectF cursorStamp(const AnnotationElement &element, const AnnotationLook &look, const QRectF &rect)
{
    const QRectF box = AnnotationPainter::cursorStampBox(look, rect);
    const qreal width = std::max<qreal>(1, element.strength * 0.24);
    const QRectF outline = AnnotationPainter::cursorStampPath(box).boundingRect();
    // The stamp's shadow, as its drawing is cached.
    return outline.adjusted(-width - 16, -width - 16, width + 16, width + 21);
}

QRectF magnifier(const AnnotationElement &element, const QSizeF &space, const AnnotationLook &look,
                 const QRectF &source)
{
    const QRectF popout = AnnotationPainter::popoutRect(element, space, look);
    // The pop-out with both its shadows, as its drawing is cached (the
    // export's single shadow reaches less far).
    return grown(source, kEdge).united(popout.adjusted(-45, -45, 45, 61));
}

QRectF softBlur(const AnnotationElement &element, const QRectF &rect, qreal deviceScale)
{
    // The feathered edge spreads the blur's reach in device pixels past the
    // patch's shape, which is put down on whole device pixels.
    const qreal sigma = qreal(float(std::max(1.0, element.strength))) * deviceScale;
    const qreal reach = (PixelFilters::blurReach(sigma) + 2) / std::max<qreal>(deviceScale, 1e-3);
    return grown(rect, reach + kEdge);
}

} // namespace

QRectF annotation(const AnnotationElement &element, const QSizeF &space, const AnnotationLook &look,
                  qreal deviceScale, const QPaintDevice *device)
{
    const QRectF rect = AnnotationPainter::elementRect(element, space, look);
    const QRectF full(QPointF(0, 0), space);
    const qreal s = element.strength;
    const qreal halfStroke = std::max(1.0, s) / 2 + kEdge;
    const QRectF lineFrame(element.rect.x() * space.width(), element.rect.y() * space.height(),
                           element.rect.width() * space.width(), element.rect.height() * space.height());
    switch (element.tool) {
    case AnnotationTool::cursor:
    case AnnotationTool::crop:
        return QRectF();
    case AnnotationTool::smartRedact:
    case AnnotationTool::pixelate:
        // Redactions cover every device pixel they touch.
        return grown(rect, kEdge + 1 / std::max<qreal>(deviceScale, 1e-3));
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
        // A miter join reaches past half the stroke at the corners.
        return grown(rect, halfStroke * 1.5);
    case AnnotationTool::filledRectangle:
        return grown(rect, 1.5 + kEdge);
    case AnnotationTool::highlighter:
        return grown(rect, std::max(1.0, s * 0.05) / 2 + kEdge);
    case AnnotationTool::line:
    case AnnotationTool::pencil:
        return around({element.lineStart(lineFrame), element.lineEnd(lineFrame)}, halfStroke);
    case AnnotationTool::arrow: {
        const QPointF from = element.lineStart(lineFrame);
        const QPointF to = element.lineEnd(lineFrame);
        const auto [p1, p2] = AnnotationPainter::arrowHead(from, to, look.arrowHead);
        return around({from, to, p1, p2}, halfStroke);
    }
    case AnnotationTool::text:
        return textBadge(element, look, rect, device);
    case AnnotationTool::counter:
        return counter(element, rect, device);
    case AnnotationTool::cursorStamp:
        return cursorStamp(element, look, rect);
    case AnnotationTool::blur:
        return look.softBlurEdge ? softBlur(element, rect, deviceScale) : grown(rect, kEdge);
    case AnnotationTool::magnify:
        return magnifier(element, space, look, rect);
    case AnnotationTool::spotlight:
        // The dim covers the whole capture.
        return grown(full, kEdge).united(grown(rect, kEdge));
    }
    return grown(full, kEdge);
}

QRectF steady(const AnnotationElement &element, const QSizeF &space, const AnnotationLook &look, qreal deviceScale)
{
    const QRectF rect = AnnotationPainter::elementRect(element, space, look);
    // A device pixel in drawing units: edges are put on whole pixels.
    const qreal pixel = 1 / std::max<qreal>(deviceScale, 1e-3);
    qreal inset = 0;
    switch (element.tool) {
    case AnnotationTool::smartRedact:
        inset = kEdge + pixel;
        break;
    case AnnotationTool::pixelate:
        // Inside its rounded corners of 8.
        inset = 8 + kEdge + pixel;
        break;
    case AnnotationTool::blur: {
        if (!look.softBlurEdge)
            return QRectF();
        // Where the feathered mask is fully covered: the blur's reach in from
        // the rounded edge.
        const qreal sigma = qreal(float(std::max(1.0, element.strength))) * deviceScale;
        inset = (PixelFilters::blurReach(sigma) + 2) * pixel + 8 + kEdge + pixel;
        break;
    }
    default:
        return QRectF();
    }
    const QRectF inside = grown(rect, -inset);
    return inside.isValid() ? inside : QRectF();
}

QRectF selectionHollow(const QRectF &rect)
{
    // The dashes stay within 2 points of the edge; their shadow reaches
    // about 14 further in, the handles' 7-point dots and shadows about 22
    // from the corners.
    const QRectF inside = rect.adjusted(24, 24, -24, -24);
    return inside.isValid() ? inside : QRectF();
}

QRectF selection(const QRectF &rect)
{
    // The handles' dots are 14 points wide, centred on the outline.
    constexpr qreal dot = 7;
    return rect.adjusted(-kOutlineReach - dot, -kOutlineReach - dot, kOutlineReach + dot, kOutlineReachBelow + dot);
}

} // namespace PaintedBounds
