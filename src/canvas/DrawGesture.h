#pragma once

#include "canvas/CanvasGesture.h"
#include "model/AnnotationElement.h"
#include "model/AnnotationResizeHandle.h"

#include <functional>
#include <optional>

class EditorState;

// Dragging out a new annotation with the selected tool: a live preview of
// the element while the drag lasts, the element committed on release. With
// the cursor tool nothing is shown or changed. The crop tool commits through
// the crop action (see CropGesture for its preview).
class DrawGesture : public CanvasGesture
{
public:
    using CropAction = std::function<void(const QRectF &unitRect)>;

    DrawGesture(EditorState *state, const QPointF &start, CropAction cropAction);

    void change(const QPointF &point, const QRectF &imageRect) override;
    void end(const QPointF &point, const QRectF &imageRect) override;
    void paint(QPainter &painter, const QRectF &imageRect, AnnotationImagery &imagery) override;
    QRectF paintBounds(const QRectF &imageRect, qreal deviceScale, const QPaintDevice *device) const override;

protected:
    struct Draft
    {
        QRectF unitRect;
        AnnotationResizeHandle dragCorner;
    };
    EditorState *state() const { return m_state; }
    const std::optional<Draft> &draft() const { return m_draft; }

private:
    // The magnifier's pop-out for a unit rectangle at the current strength.
    std::optional<QRectF> popoutFor(const QRectF &unitRect, const QRectF &imageRect) const;
    Draft draftTo(const QPointF &point, const QRectF &imageRect) const;
    // The element as it would be committed now; none while nothing is drawn.
    std::optional<AnnotationElement> draftElement(const QRectF &imageRect) const;

    EditorState *m_state;
    QPointF m_start;
    CropAction m_cropAction;
    std::optional<Draft> m_draft;
};
