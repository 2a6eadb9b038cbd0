#pragma once

#include "canvas/DrawGesture.h"

// Dragging out the crop rectangle: a dashed outline while the drag lasts;
// on release the crop action receives the unit rectangle.
class CropGesture : public DrawGesture
{
public:
    using DrawGesture::DrawGesture;

    void paint(QPainter &painter, const QRectF &imageRect, AnnotationImagery &imagery) override;
    QRectF paintBounds(const QRectF &imageRect, qreal deviceScale, const QPaintDevice *device) const override;
};
