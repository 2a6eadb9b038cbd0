/*
 * Draws one annotation element with a QPainter in drawing space, given the drawing size, a look,
 * and an AnnotationImagery that supplies the capture, crops, blurs and pixelation. The look
 * separates export from canvas styling. draw() brackets each element in save/restore, and
 * drawElement picks a per-tool helper from element.tool. The element's unit rectangles are scaled
 * by the size, either clamped to the image or not, as the look says. The blur, pixelation and
 * magnifier paths fall back to the plain capture or a solid fill when the imagery cannot produce
 * the effect. The geometry helpers (elementRect, popoutRect, textFontSize, cursorStampBox,
 * arrowHead, roundedRect) are exported so the same shapes can be computed elsewhere.
 */
#include "render/AnnotationPainter.h"

#include "model/ColorHex.h"
#include "model/UnitGeometry.h"
#include "render/ImageProcessing.h"
#include "render/Pens.h"
#include "render/PointPainting.h"
#include "render/ShadowPainter.h"
#include "render/Typeface.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>

AnnotationLook AnnotationLook::exportLook()
{
    // The export look is the default-constructed AnnotationLook. canvasLook starts from those
    // defaults and overrides only the fields it sets.
    return AnnotationLook{};
}

AnnotationLook AnnotationLook::canvasLook()
{
    AnnotationLook look;
    look.clampToImage = false;
    look.arrowHead = 18;
    look.rectangleJoin = Qt::RoundJoin;
    look.minTextSize = 14;
    look.maxTextSize = 44;
    // With an empty emptyText, a text element with no text draws only its yellow badge.
    look.emptyText = QString();
    look.stampMinimum = QSizeF(22, 28);
    look.stampOutlineAlpha = 0.76;
    look.softBlurEdge = true;
    look.smoothPixelation = true;
    look.popoutPlacedYUp = false;
    look.canvasMagnifier = true;
    return look;
}

bool AnnotationImagery::drawFeathered(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal radius)
{
    // The blur covers the shape's bounding rectangle, and the clip trims it to the rounded shape.
    // save/restore keeps that clip from reaching later drawing. The result tells the caller
    // whether to fall back.
    const QPainterPath shape = AnnotationPainter::roundedRect(rect, cornerRadius);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    const bool drawn = drawBlurred(painter, shape.boundingRect(), radius, BlurUnit::drawingUnits);
    painter.restore();
    return drawn;
}

void AnnotationImagery::drawPicture(QPainter &painter, const Picture &picture, const QRectF &target)
{
    // The whole bitmap is the source, so the picture is stretched to fill the target without
    // keeping its aspect ratio.
    painter.drawImage(target, picture.bitmap(), QRectF(QPointF(0, 0), picture.pixelSize()));
}

void AnnotationImagery::drawCached(QPainter &painter, const QByteArray &key, const QRectF &bounds,
                                   const std::function<void(QPainter &)> &paint)
{
    (void)key;
    (void)bounds;
    paint(painter);
}

namespace AnnotationPainter {

namespace {

// A cache key from the values that decide a drawing's pixels.
QByteArray keyOf(const char *kind, std::initializer_list<qreal> values)
{
    QByteArray key(kind);
    for (const qreal v : values) {
        key.append('/');
        // Seventeen significant digits print any two distinct doubles differently, so different
        // values never share a key. Example: keyOf("stamp", {30, 28}) gives "stamp/30/28".
        key.append(QByteArray::number(v, 'g', 17));
    }
    return key;
}

qreal clampValue(qreal x, qreal lo, qreal hi)
{
    return std::min(std::max(x, lo), hi);
}

QColor yellow()
{
    return StandardColor::yellow();
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Alpha is clamped to 0…1 before it is set, so callers may pass computed values out of range.
    color.setAlphaF(float(clampValue(alpha, 0, 1)));
    return color;
}

QPen strokePen(const QColor &color, qreal width, Qt::PenCapStyle cap = Qt::FlatCap,
               Qt::PenJoinStyle join = Qt::MiterJoin)
{
    return Pens::stroke(color, width, cap, join);
}

// The unit rectangle mapped into `size` without clamping, size made positive.
QRectF mapped(const QRectF &unit, const QSizeF &size)
{
    const QRectF r = UnitGeometry::standardized(unit);
    // Example: the unit rectangle (0.25, 0.5, 0.25, 0.1) on an 800 × 600 drawing maps to (200,
    // 300, 200, 60).
    return QRectF(r.x() * size.width(), r.y() * size.height(), r.width() * size.width(), r.height() * size.height());
}

void strokeLine(QPainter &p, const QPointF &from, const QPointF &to, qreal lineWidth)
{
    // Round caps and joins let the three strokes of an arrow meet at its tip without gaps or
    // spikes.
    p.setPen(strokePen(yellow(), lineWidth, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(from);
    path.lineTo(to);
    p.drawPath(path);
}

void strokeArrow(QPainter &p, const QPointF &from, const QPointF &to, qreal lineWidth, qreal head)
{
    strokeLine(p, from, to, lineWidth);
    const auto [p1, p2] = arrowHead(from, to, head);
    // Each head side is stroked as its own line from the tip to one of the two points from
    // arrowHead.
    strokeLine(p, to, p1, lineWidth);
    strokeLine(p, to, p2, lineWidth);
}

void drawText(QPainter &p, const AnnotationLook &look, const QString &given, const QRectF &rect, qreal strength)
{
    const QString text = given.isEmpty() ? look.emptyText : given;
    const qreal fontSize = textFontSize(look, rect.height(), strength);
    const QSizeF size = Typeface::measure(text, fontSize, QFont::Bold, p.device());
    // The badge pads the text by 12 points on each side and 8 above and below, centred on the
    // rectangle. Example: text measuring 100 × 20 gets a 124 × 36 badge.
    const QRectF badge(rect.center().x() - (size.width() + 24) / 2,
                       rect.center().y() - (size.height() + 16) / 2, size.width() + 24,
                       size.height() + 16);
    p.setPen(Qt::NoPen);
    p.setBrush(yellow());
    p.drawPath(roundedRect(badge, 10));
    // The badge is drawn before this check, so empty text still leaves a visible yellow badge.
    if (text.isEmpty())
        return;
    p.setPen(QColor(Qt::black));
    Typeface::draw(p, QRectF(badge.x() + 12, badge.y() + 8, size.width(), size.height()), text, fontSize,
                   QFont::Bold);
}

void drawCounter(QPainter &p, qint64 number, const QRectF &rect, qreal strength)
{
    // The circle's diameter depends only on strength, not on the element's rectangle; only its
    // centre comes from the rectangle.
    const qreal d = ImageProcessing::counterDiameter(strength);
    const QRectF circle(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(yellow());
    p.drawEllipse(circle);
    const QString label = QString::number(number);
    const qreal fontSize = ImageProcessing::counterFontSize(strength);
    const QSizeF m = Typeface::measure(label, fontSize, QFont::Black, p.device());
    p.setPen(QColor(Qt::black));
    Typeface::draw(p, QRectF(circle.center().x() - m.width() / 2, circle.center().y() - m.height() / 2,
                             m.width(), m.height()),
                   label, fontSize, QFont::Black);
}

void drawCursorStamp(QPainter &p, const AnnotationLook &look, AnnotationImagery &imagery, const QRectF &rect,
                     qreal strength)
{
    // The box keeps the rectangle's centre but is at least the look's stampMinimum. For the canvas
    // look, a 10 × 10 rectangle becomes 22 × 28.
    const QRectF box = cursorStampBox(look, rect);
    const QPainterPath outline = cursorStampPath(box);
    // The outline width is 0.24 of strength with a floor of 1. Example: strength 10 gives 2.4 and
    // strength 3 gives 1.
    const qreal width = std::max<qreal>(1, strength * 0.24);
    const ShadowSpec shadow{QColor::fromRgbF(0, 0, 0, 0.34f), 8, QPointF(0, 5)};
    // The bounds grow by the pen width so the stroked outline is not clipped by the shadow
    // painter.
    const QRectF bounds = outline.boundingRect().adjusted(-width, -width, width, width);
    const auto paintStamp = [&](QPainter &q) {
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(Qt::white));
        q.drawPath(outline);
        q.setBrush(Qt::NoBrush);
        q.setPen(strokePen(QColor::fromRgbF(0, 0, 0, float(look.stampOutlineAlpha)), width));
        q.drawPath(outline);
    };
    // The shadow reaches about 14 points around the stamp, 5 more below.
    imagery.drawCached(p, keyOf("stamp", {box.width(), box.height(), width, look.stampOutlineAlpha}),
                       bounds.adjusted(-16, -16, 16, 21),
                       [&](QPainter &q) { ShadowPainter::drawWithShadow(q, shadow, bounds, paintStamp); });
}

// `source` and `full` in the drawing space.
void drawMagnifier(QPainter &p, const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look,
                   AnnotationImagery &imagery, const QRectF &source, bool isDraft)
{
    const QRectF full(QPointF(0, 0), size);
    const QRectF popout = popoutRect(element, size, look);
    // zoomSource is the capture cropped to the element's own rectangle. When no crop is available,
    // both branches below magnify the whole capture.
    const std::optional<Picture> zoomSource = imagery.cropped(element.rect);

    // Source area: a blurred, slightly darkened copy of the capture (the
    // blur is 8 capture pixels in both looks).
    const QPainterPath sourceShape = roundedRect(source, 10);
    p.save();
    p.setClipPath(sourceShape, Qt::IntersectClip);
    // If blurring fails, the unblurred capture is drawn, still clipped to the source shape. The
    // 0.16 darkening is applied either way.
    if (!imagery.drawBlurred(p, source, 8, AnnotationImagery::BlurUnit::capturePixels))
        imagery.drawCapture(p, full);
    p.fillRect(source, QColor::fromRgbF(0, 0, 0, 0.16f));
    p.restore();

    // Without the canvas magnifier, the pop-out is a translucent plate with its own shadow and a
    // stretched piece of the capture.
    if (!look.canvasMagnifier) {
        // Plate under the pop-out, casting its shadow: a rounded rectangle
        // in black at 0.18 casts that much of a solid one's shadow.
        const QPainterPath plate = roundedRect(popout, 15);
        const ShadowSpec plateShadow{QColor::fromRgbF(0, 0, 0, 0.34f * 0.18f), 18, QPointF(0, 12)};
        ShadowPainter::drawRoundedRectShadow(p, plateShadow, popout, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f));
        p.drawPath(plate);

        // The zoomed piece of the plain capture, stretched into the pop-out.
        p.save();
        p.setClipPath(plate, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // This path stretches the piece to the pop-out without keeping its aspect ratio.
        imagery.drawPicture(p, zoomSource ? *zoomSource : imagery.capture(), popout);
        p.restore();

        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(QColor::fromRgbF(1, 1, 1, 0.86f), 2));
        // Inset by 1 with radius 14 (15 − 1), the 2-point border stays just inside the plate's
        // rounded edge.
        p.drawPath(roundedRect(popout.adjusted(1, 1, -1, -1), 14));
        p.restore();
        return;
    }

    // The veil over the source region, brighter while dragged out.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, isDraft ? 0.08f : 0.04f));
    p.drawPath(sourceShape);

    // The pop-out: the piece aspect-filled and clipped, with its border; the
    // clipped image casts a wide shadow and, under the whole, a short one.
    const Picture piece = zoomSource ? *zoomSource : imagery.capture();
    const QPainterPath clip = roundedRect(popout, 15);
    const auto paintPopout = [&](QPainter &q) {
        q.save();
        q.setClipPath(clip, Qt::IntersectClip);
        q.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Zero sizes are skipped, so the aspect ratio a never divides by zero.
        if (piece.width() > 0 && piece.height() > 0 && popout.width() > 0 && popout.height() > 0) {
            const qreal a = piece.width() / piece.height();
            const QSizeF drawn = popout.width() / popout.height() >= a
                ? QSizeF(popout.width(), popout.width() / a)
                : QSizeF(popout.height() * a, popout.height());
            imagery.drawPicture(q, piece,
                                QRectF(popout.center().x() - drawn.width() / 2,
                                       popout.center().y() - drawn.height() / 2, drawn.width(), drawn.height()));
        }
        q.restore();
        q.setBrush(Qt::NoBrush);
        q.setPen(strokePen(QColor::fromRgbF(1, 1, 1, 0.84f), 1.5));
        q.drawPath(clip);
    };
    // Growing by 1 point keeps the 1.5-point border inside the bounds handed to the shadow
    // painter.
    const QRectF bounds = popout.adjusted(-1, -1, 1, 1);
    // The shadows reach about 30 points around the pop-out, 12 more below.
    const QRectF shadowBounds = bounds.adjusted(-32, -32, 32, 46);
    const QRectF r = element.rect;
    // The key holds the element rectangle, the pop-out size and whether a crop was available. The
    // inner call casts the wide shadow (blur 18, 12 down) around the pop-out, and the outer call
    // casts a short one (blur 4, 2 down) under the whole.
    imagery.drawCached(p,
                       keyOf("popout", {r.x(), r.y(), r.width(), r.height(), popout.width(), popout.height(),
                                        zoomSource ? 1.0 : 0.0}),
                       shadowBounds.adjusted(-12, -12, 12, 14), [&](QPainter &q) {
                           ShadowPainter::drawWithShadow(
                               q, ShadowSpec{QColor::fromRgbF(0, 0, 0, 0.2f), 4, QPointF(0, 2)}, shadowBounds,
                               [&](QPainter &outer) {
                                   ShadowPainter::drawWithShadow(
                                       outer, ShadowSpec{QColor::fromRgbF(0, 0, 0, 0.34f), 18, QPointF(0, 12)},
                                       bounds, paintPopout);
                               });
                       });
}

void drawPixelated(QPainter &p, const AnnotationElement &element, const AnnotationLook &look,
                   AnnotationImagery &imagery, const QRectF &rect, const QSizeF &size)
{
    // The cell is at least 4 points. Example: strength 2 still pixelates with 4-point cells.
    const qreal cell = float(std::max(4.0, element.strength));
    const QRectF full(QPointF(0, 0), size);
    QRectF area = rect;
    if (element.tool == AnnotationTool::smartRedact) {
        // A redaction patch covers every device pixel its rectangle touches,
        // with square corners and no antialiased edge: no original pixel of
        // the redacted text is left visible, not even in a rounded corner.
        const QTransform toDevice = PointPainting::toDevicePixels(p);
        // toAlignedRect rounds outward, so partly covered device pixels are included. Example:
        // 10.3 to 20.6 becomes 10 to 21. The patch is intersected with the drawing's own pixels
        // and mapped back to drawing space.
        const QRect device = toDevice.mapRect(rect).toAlignedRect();
        const QRect bounds = toDevice.mapRect(full).toAlignedRect();
        const QRect covered = device.intersected(bounds);
        area = covered.isEmpty() ? QRectF() : toDevice.inverted().mapRect(QRectF(covered));
        // Antialiasing is off so the clip edge is a hard pixel boundary.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipRect(area, Qt::IntersectClip);
    } else {
        p.setClipPath(roundedRect(rect, 8), Qt::IntersectClip);
    }
    // A rectangle that covers no pixel of the drawing draws nothing. draw() later restores the
    // clip set here.
    if (area.isEmpty())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, look.smoothPixelation);
    if (!imagery.drawPixelated(p, area, cell)) {
        // Fail closed: without its pixelation the region is covered, never
        // shown as it was.
        p.fillRect(full, ImageProcessing::redactionFallbackColor());
    }
}

void drawBlurred(QPainter &p, const AnnotationElement &element, const AnnotationLook &look,
                 AnnotationImagery &imagery, const QRectF &rect, const QSizeF &size)
{
    // The blur radius is at least 1.
    const qreal radius = float(std::max(1.0, element.strength));
    const QPainterPath shape = roundedRect(rect, 8);
    if (look.softBlurEdge) {
        // The soft edge comes from drawFeathered. On failure, the capture itself is drawn inside
        // the rounded shape.
        if (!imagery.drawFeathered(p, rect, 8, radius)) {
            p.setClipPath(shape, Qt::IntersectClip);
            imagery.drawCapture(p, rect);
        }
        return;
    }
    p.setClipPath(shape, Qt::IntersectClip);
    if (!imagery.drawBlurred(p, rect, radius, AnnotationImagery::BlurUnit::capturePixels))
        imagery.drawCapture(p, QRectF(QPointF(0, 0), size));
}

// The whole device pixels inside a rounded rectangle away from its corners
// (two overlapping rectangles), or nothing when the transform is not a plain
// scale and move.
QRegion pixelsInside(const QTransform &world, const QRectF &rect, qreal radius)
{
    // Only positive scale plus translation is accepted. Rotation, shear or a flip gives an empty
    // region, and the whole drawing is darkened instead.
    if (world.type() > QTransform::TxScale || world.m11() <= 0 || world.m22() <= 0)
        return {};
    const QRect inside = PointPainting::wholePixelsInside(world.mapRect(rect));
    // The corner insets are the radius in device pixels plus one. Example: radius 12 at scale 2
    // gives qx = 25, so the inside must be more than 50 pixels wide.
    const int qx = int(std::ceil(radius * world.m11())) + 1, qy = int(std::ceil(radius * world.m22())) + 1;
    if (!inside.isValid() || 2 * qx >= inside.width() || 2 * qy >= inside.height())
        return {};
    return PointPainting::awayFromCorners(inside, qx, qy);
}

void drawSpotlight(QPainter &p, const AnnotationElement &element, AnnotationImagery &imagery, const QRectF &rect,
                   const QSizeF &size)
{
    // The darkening goes around the hole: where the plain opaque capture
    // covers the hole's pixels completely next, it is not blended first.
    const QTransform toDevice = PointPainting::toDevicePixels(p);
    // A hole is cut only for an opaque capture, since only then does the capture drawn next fully
    // replace those pixels.
    const QRegion hole = imagery.capture().isOpaque() ? pixelsInside(toDevice, rect, 12) : QRegion();
    p.save();
    if (!hole.isEmpty()) {
        const QRect all = toDevice.mapRect(QRectF(QPointF(0, 0), size)).toAlignedRect();
        PointPainting::clipToDevicePixels(p, QRegion(all).subtracted(hole), Qt::IntersectClip);
    }
    // The darkening alpha is strength / 100, clamped to 0.12…0.82. Example: strength 50 gives 0.5,
    // and strength 5 gives 0.12.
    p.fillRect(QRectF(QPointF(0, 0), size),
               QColor::fromRgbF(0, 0, 0, float(clampValue(element.strength / 100, 0.12, 0.82))));
    p.restore();
    // After restore drops the darkening clip, the plain capture is redrawn inside the rounded
    // hole.
    p.setClipPath(roundedRect(rect, 12), Qt::IntersectClip);
    imagery.drawCapture(p, rect);
}

void drawElement(QPainter &p, const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look,
                 AnnotationImagery &imagery, bool isDraft)
{
    const QRectF rect = elementRect(element, size, look);
    const qreal s = element.strength;
    // Lines run between the corners of the element's own (unclamped)
    // rectangle, from the corner the drag started at.
    const QRectF lineFrame(element.rect.x() * size.width(), element.rect.y() * size.height(),
                           element.rect.width() * size.width(), element.rect.height() * size.height());
    switch (element.tool) {
    case AnnotationTool::cursor:
    // Cursor and crop elements draw nothing.
    case AnnotationTool::crop:
        return;
    case AnnotationTool::smartRedact:
    case AnnotationTool::pixelate:
        drawPixelated(p, element, look, imagery, rect, size);
        return;
    case AnnotationTool::rectangle:
        p.setBrush(Qt::NoBrush);
        // The stroke width is strength with a floor of 1; the corner join comes from the look.
        p.setPen(strokePen(yellow(), std::max(1.0, s), Qt::FlatCap, look.rectangleJoin));
        p.drawPath(roundedRect(rect, 8));
        return;
    case AnnotationTool::filledRectangle:
        p.setPen(Qt::NoPen);
        // The fill alpha is strength / 100 within 0.04…0.72, and a fixed 3-point border is drawn
        // over it.
        p.setBrush(withAlpha(yellow(), clampValue(s / 100, 0.04, 0.72)));
        p.drawPath(roundedRect(rect, 8));
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(yellow(), 3));
        p.drawPath(roundedRect(rect, 8));
        return;
    case AnnotationTool::ellipse:
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(yellow(), std::max(1.0, s)));
        p.drawEllipse(rect);
        return;
    case AnnotationTool::line:
    case AnnotationTool::pencil:
        strokeLine(p, element.lineStart(lineFrame), element.lineEnd(lineFrame), std::max(1.0, s));
        return;
    case AnnotationTool::arrow:
        strokeArrow(p, element.lineStart(lineFrame), element.lineEnd(lineFrame), std::max(1.0, s), look.arrowHead);
        return;
    case AnnotationTool::text:
        drawText(p, look, element.text, rect, s);
        return;
    case AnnotationTool::blur:
        drawBlurred(p, element, look, imagery, rect, size);
        return;
    case AnnotationTool::magnify:
        drawMagnifier(p, element, size, look, imagery, rect, isDraft);
        return;
    case AnnotationTool::spotlight:
        drawSpotlight(p, element, imagery, rect, size);
        return;
    case AnnotationTool::counter:
        drawCounter(p, element.sequence, rect, s);
        return;
    case AnnotationTool::cursorStamp:
        drawCursorStamp(p, look, imagery, rect, s);
        return;
    case AnnotationTool::highlighter:
        p.setPen(Qt::NoPen);
        // The fill alpha is strength / 160 within 0.12…0.42. Example: strength 40 gives 0.25. The
        // border width is 5 % of strength, at least 1.
        p.setBrush(withAlpha(yellow(), clampValue(s / 160, 0.12, 0.42)));
        p.drawPath(roundedRect(rect, 8));
        p.setBrush(Qt::NoBrush);
        p.setPen(strokePen(withAlpha(yellow(), 0.58), std::max(1.0, s * 0.05)));
        p.drawPath(roundedRect(rect, 8));
        return;
    }
}

} // namespace

void draw(QPainter &painter, const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look,
          AnnotationImagery &imagery, bool isDraft)
{
    // Each element starts from the same state: nothing one element sets
    // (pen, brush, clip, hints) reaches the next.
    painter.save();
    drawElement(painter, element, size, look, imagery, isDraft);
    painter.restore();
}

QRectF elementRect(const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look)
{
    // A clamping look defers to ImageProcessing::renderRect. Otherwise the rectangle is only
    // scaled and standardised, and may extend past the image.
    return look.clampToImage ? ImageProcessing::renderRect(element.rect, size) : mapped(element.rect, size);
}

QRectF popoutRect(const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look)
{
    // Placement is chosen in order: ImageProcessing's placement when the look asks for it,
    // ignoring any stored rectangle; then the element's stored pop-out; then one computed from the
    // element's rectangle.
    if (look.popoutPlacedYUp)
        return ImageProcessing::magnifierPopout(element, size);
    if (element.popoutRect)
        return mapped(*element.popoutRect, size);
    return magnifierPopoutRect(mapped(element.rect, size), size, element.strength, true);
}

qreal textFontSize(const AnnotationLook &look, qreal rectHeight, qreal strength)
{
    // The size is the rectangle's height times strength percent, kept within the look's bounds.
    // Example: height 60 at strength 50 gives 30; with the canvas look, 100 at 50 gives 44.
    return std::max(look.minTextSize, std::min(look.maxTextSize, rectHeight * strength / 100));
}

QRectF cursorStampBox(const AnnotationLook &look, const QRectF &rect)
{
    const qreal w = std::max<qreal>(rect.width(), look.stampMinimum.width());
    const qreal h = std::max<qreal>(rect.height(), look.stampMinimum.height());
    return QRectF(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);
}

QPainterPath cursorStampPath(const QRectF &box)
{
    static constexpr std::array<std::array<qreal, 2>, 8> kOutline{{{0.18, 0.08},
                                                                     {0.18, 0.82},
                                                                     {0.72, 0.58},
                                                                     {0.49, 0.48},
                                                                     {0.66, 0.88},
                                                                     {0.52, 0.94},
                                                                     {0.36, 0.54},
                                                                     {0.18, 0.82}}};
    QPainterPath outline;
    for (std::size_t i = 0; i < kOutline.size(); ++i) {
        // Each pair is a fraction of the box's width and height, so the outline scales with the
        // box.
        const QPointF point(box.x() + box.width() * kOutline[i][0], box.y() + box.height() * kOutline[i][1]);
        if (i == 0)
            outline.moveTo(point);
        else
            outline.lineTo(point);
    }
    outline.closeSubpath();
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

std::pair<QPointF, QPointF> arrowHead(const QPointF &start, const QPointF &end, qreal head)
{
    constexpr qreal kPi = 3.14159265358979323846;
    // theta is the direction from start to end. The two head points lie head points back from the
    // tip, rotated ±30° (π/6). Example: (0, 0) to (100, 0) with head 18 gives about (84.4, 9) and
    // (84.4, −9).
    const qreal theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    return {QPointF(end.x() - head * std::cos(theta - kPi / 6), end.y() - head * std::sin(theta - kPi / 6)),
            QPointF(end.x() - head * std::cos(theta + kPi / 6), end.y() - head * std::sin(theta + kPi / 6))};
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // A radius that is zero, negative, NaN or infinite gives a plain rectangle; NaN fails the
    // `radius > 0` test.
    if (!(radius > 0) || !std::isfinite(radius))
        path.addRect(rect);
    else
        path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace AnnotationPainter
