#pragma once

#include "canvas/CanvasGesture.h"
#include "model/AnnotationRectTarget.h"
#include "model/AnnotationResizeHandle.h"

#include <QUuid>

#include <optional>

class EditorState;

// Selecting, moving or resizing one annotation by its hit area or one of its
// handles. Every change selects the element and applies the whole
// translation since the press to the rectangle it had at the first change,
// so nothing accumulates from earlier steps.
class EditGesture : public CanvasGesture
{
public:
    // `handle` empty: a move; otherwise a resize by that corner.
    EditGesture(EditorState *state, const QUuid &id, AnnotationRectTarget target,
                std::optional<AnnotationResizeHandle> handle, const QPointF &start);

    void change(const QPointF &point, const QRectF &imageRect) override;
    void end(const QPointF &point, const QRectF &imageRect) override;

    // The element's rectangle when the gesture began (unit); empty before
    // the first change and after the end.
    const std::optional<QRectF> &editStartRect() const { return m_editStartRect; }

private:
    EditorState *m_state;
    QUuid m_id;
    AnnotationRectTarget m_target;
    std::optional<AnnotationResizeHandle> m_handle;
    QPointF m_start;
    std::optional<QRectF> m_editStartRect;
};
