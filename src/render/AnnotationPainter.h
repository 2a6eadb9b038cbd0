#pragma once

#include "model/AnnotationElement.h"
#include "render/Picture.h"

#include <QByteArray>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QPainter;

// The constants in which the export and the editor canvas draw annotations
// differently. Everything else (colours, opacities, corner radii, line-width
// formulas, stamp outline, text padding) is shared by both.
struct AnnotationLook
{
    // Rectangles are clamped into the image before drawing (every tool but
    // line, pencil and arrow); the canvas draws them where they lie.
    bool clampToImage = true;
    // Length of each of the arrow head's two strokes.
    qreal arrowHead = 22;
    // Corner joins of the rectangle tool's outline.
    Qt::PenJoinStyle rectangleJoin = Qt::MiterJoin;
    // Text badge font size: R.height × strength / 100 clamped to these.
    qreal minTextSize = 16;
    qreal maxTextSize = 46;
    // What an empty text annotation shows (the canvas shows nothing).
    QString emptyText = QStringLiteral("Text");
    // The cursor stamp's smallest box and the opacity of its black outline.
    QSizeF stampMinimum{24, 30};
    qreal stampOutlineAlpha = 0.78;
    // The blur tool: false = the filter inside a hard rounded clip, radius in
    // capture pixels; true = the blurred layer through a rounded mask whose
    // edge is feathered by the radius, radius in drawing units.
    bool softBlurEdge = false;
    // Pixelated patches drawn with smooth image scaling (the canvas) or none.
    bool smoothPixelation = false;
    // Default pop-out placement worked out in a y-up drawing (the export) or
    // directly with y downward (the canvas).
    bool popoutPlacedYUp = true;
    // Magnifier: the canvas's white veil over the source region, the
    // pop-out's aspect fill, border and two shadows; the export's stretched
    // pop-out on a dark backing plate with an inset border and one shadow.
    bool canvasMagnifier = false;

    static AnnotationLook exportLook();
    static AnnotationLook canvasLook();
};

// Where the annotation painter takes the capture's pixels from. The drawing
// space is the capture's rectangle (0, 0, width, height) in drawing units;
// every draw call fills only the part of it under `area`, through the
// painter's current clip, and draws the layer in register with the capture.
// The export computes filters over the region it needs; the canvas draws
// cached layers.
class AnnotationImagery
{
public:
    virtual ~AnnotationImagery() = default;

    enum class BlurUnit {
        capturePixels,
        drawingUnits,
    };

    // The plain capture.
    virtual void drawCapture(QPainter &painter, const QRectF &area) = 0;
    // The capture pixelated in square cells of `cell` capture pixels; false
    // (nothing drawn) when the pixelation cannot be computed.
    virtual bool drawPixelated(QPainter &painter, const QRectF &area, qreal cell) = 0;
    // The capture blurred by `radius`; false (nothing drawn) when the blur
    // cannot be computed.
    virtual bool drawBlurred(QPainter &painter, const QRectF &area, qreal radius, BlurUnit unit) = 0;
    // The capture blurred by `radius` drawing units through a rounded
    // rectangle (`rect`, `cornerRadius`) whose edge is feathered by the same
    // radius; false when the blur cannot be computed. The default draws
    // through a hard clip.
    virtual bool drawFeathered(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal radius);
    // The capture cut to a unit rectangle (ImageProcessing::crop), or nothing.
    virtual std::optional<Picture> cropped(const QRectF &unitRect) = 0;
    // The whole capture.
    virtual Picture capture() const = 0;
    // Draws a picture scaled into `target`.
    virtual void drawPicture(QPainter &painter, const Picture &picture, const QRectF &target);
    // Draws what `paint` draws, all of it inside `bounds`. `key` names those
    // pixels completely (apart from their position): a cache may keep the
    // drawing and put it down again wherever the same key is drawn next.
    // The default paints directly.
    virtual void drawCached(QPainter &painter, const QByteArray &key, const QRectF &bounds,
                            const std::function<void(QPainter &)> &paint);
};

// Draws single annotations the way both the export and the canvas show them.
namespace AnnotationPainter {

// Draws `element` in a drawing space of `size` (origin top-left, y downward)
// with the painter's current transform. `isDraft` marks the live preview of
// an element being dragged out (only the magnifier looks different). The
// painter's state is restored afterwards.
void draw(QPainter &painter, const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look,
          AnnotationImagery &imagery, bool isDraft = false);

// The element's rectangle in the drawing space: clamped into the unit square
// first when the look asks for it; a negative size made positive.
QRectF elementRect(const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look);
// The magnifier's pop-out in the drawing space: the stored one, else the
// default placement beside the source for the element's strength.
QRectF popoutRect(const AnnotationElement &element, const QSizeF &size, const AnnotationLook &look);
qreal textFontSize(const AnnotationLook &look, qreal rectHeight, qreal strength);
// The cursor stamp's box around `rect`: at least the look's minimum, centred.
QRectF cursorStampBox(const AnnotationLook &look, const QRectF &rect);
// The stamp outline laid out in `box` (eight points, the last repeating the
// second; nonzero fill).
QPainterPath cursorStampPath(const QRectF &box);
// The ends of the arrow head's two strokes at `end`, `head` long at ±30°
// from the shaft.
std::pair<QPointF, QPointF> arrowHead(const QPointF &start, const QPointF &end, qreal head);
// A rounded rectangle (a plain one for a radius that is not positive).
QPainterPath roundedRect(const QRectF &rect, qreal radius);

} // namespace AnnotationPainter
