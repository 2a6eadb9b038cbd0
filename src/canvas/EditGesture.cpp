/*
 * Carries one annotation through a drag. The first change() records its starting rectangle, each
 * change hands EditorState the total offset from the press point, and end() forgets the start.
 */
#include "canvas/EditGesture.h"

#include "model/EditorState.h"

EditGesture::EditGesture(EditorState *state, const QUuid &id, AnnotationRectTarget target,
                         std::optional<AnnotationResizeHandle> handle, const QPointF &start)
    : m_state(state)
    , m_id(id)
    , m_target(target)
    , m_handle(handle)
    , m_start(start)
{
}

void EditGesture::change(const QPointF &point, const QRectF &imageRect)
{
    m_state->selectAnnotation(m_id);
    if (!m_editStartRect) {
        const std::optional<AnnotationElement> element = m_state->annotation(m_id);
        // If the element is gone, the start stays empty, so the next change looks it up again.
        if (!element)
            return;
        // Editing the pop-out falls back to the element's main rectangle when it has no pop-out.
        m_editStartRect = m_target == AnnotationRectTarget::popout && element->popoutRect ? *element->popoutRect
                                                                                           : element->rect;
    }
    const QPointF moved = point - m_start;
    const QSizeF translation(moved.x(), moved.y());
    if (m_handle)
        m_state->resizeAnnotation(m_id, *m_editStartRect, *m_handle, translation, imageRect.size(), m_target);
    else
        m_state->moveAnnotation(m_id, *m_editStartRect, translation, imageRect.size(), m_target);
}

void EditGesture::end(const QPointF &point, const QRectF &imageRect)
{
    (void)point;
    (void)imageRect;
    // Only the start is cleared; the last change has already put the element where it ends.
    m_editStartRect.reset();
}
