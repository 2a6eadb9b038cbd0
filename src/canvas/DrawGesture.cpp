/*
 * Turns a drag with the selected tool into a new annotation. change() keeps a draft rectangle and
 * drag corner; paint() and paintBounds() show the element that EditorState would build from that
 * draft; end() drops the draft and commits the final one. The magnifier also gets a pop-out
 * rectangle at its current strength.
 */
#include "canvas/DrawGesture.h"

#include "canvas/CanvasGeometry.h"
#include "render/PaintedBounds.h"
#include "model/EditorState.h"
#include "render/AnnotationPainter.h"

#include <QPainter>

DrawGesture::DrawGesture(EditorState *state, const QPointF &start, CropAction cropAction)
    : m_state(state)
    , m_start(start)
    , m_cropAction(std::move(cropAction))
{
}

DrawGesture::Draft DrawGesture::draftTo(const QPointF &point, const QRectF &imageRect) const
{
    // The corner the drag started from, so lines and arrows keep its direction.
    const AnnotationResizeHandle corner = AnnotationElement::dragCorner(CanvasGeometry::clamp(m_start, imageRect),
                                                                        CanvasGeometry::clamp(point, imageRect));
    return Draft{CanvasGeometry::normalizedRect(m_start, point, imageRect), corner};
}

std::optional<QRectF> DrawGesture::popoutFor(const QRectF &unitRect, const QRectF &imageRect) const
{
    if (m_state->selectedTool() != AnnotationTool::magnify)
        return std::nullopt;
    return CanvasGeometry::magnifierUnitPopoutRect(unitRect, imageRect, m_state->strength(AnnotationTool::magnify));
}

void DrawGesture::change(const QPointF &point, const QRectF &imageRect)
{
    // With the cursor tool, or an empty image rectangle to measure against, the draft is left as
    // it was.
    if (m_state->selectedTool() == AnnotationTool::cursor || imageRect.isEmpty())
        return;
    m_draft = draftTo(point, imageRect);
}

void DrawGesture::end(const QPointF &point, const QRectF &imageRect)
{
    const AnnotationTool tool = m_state->selectedTool();
    // The draft is cleared before the checks, so even a release that commits nothing leaves no
    // preview behind.
    m_draft.reset();
    if (tool == AnnotationTool::cursor || imageRect.isEmpty())
        return;
    const Draft done = draftTo(point, imageRect);
    // The committed rectangle is worked out from the release point, not from the last draft, so a
    // release with no final move still lands under the pointer. The crop action goes along for the
    // crop tool to commit through.
    m_state->commitAnnotation(tool, done.unitRect, popoutFor(done.unitRect, imageRect), m_cropAction,
                              done.dragCorner);
}

std::optional<AnnotationElement> DrawGesture::draftElement(const QRectF &imageRect) const
{
    const AnnotationTool tool = m_state->selectedTool();
    // No element is built while no change has made a draft, nor for the cursor or crop tool.
    if (!m_draft || tool == AnnotationTool::cursor || tool == AnnotationTool::crop)
        return std::nullopt;
    return m_state->draftAnnotation(tool, m_draft->unitRect, popoutFor(m_draft->unitRect, imageRect),
                                    m_draft->dragCorner);
}

void DrawGesture::paint(QPainter &painter, const QRectF &imageRect, AnnotationImagery &imagery)
{
    // The element exactly as it will be committed, in its draft look.
    const std::optional<AnnotationElement> element = draftElement(imageRect);
    if (!element)
        return;
    painter.save();
    // The element is drawn in image-local coordinates, so the painter is shifted to the image's
    // top-left; restore() undoes the shift.
    painter.translate(imageRect.topLeft());
    AnnotationPainter::draw(painter, *element, imageRect.size(), AnnotationLook::canvasLook(), imagery, true);
    painter.restore();
}

QRectF DrawGesture::paintBounds(const QRectF &imageRect, qreal deviceScale, const QPaintDevice *device) const
{
    const std::optional<AnnotationElement> element = draftElement(imageRect);
    if (!element)
        return QRectF();
    // The bounds are computed in image-local coordinates and shifted the same way paint() shifts
    // the painter, so the repainted area matches what is drawn.
    return PaintedBounds::annotation(*element, imageRect.size(), AnnotationLook::canvasLook(), deviceScale, device)
        .translated(imageRect.topLeft());
}
