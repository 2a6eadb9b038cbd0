#pragma once

#include <QPointF>
#include <QRectF>

class AnnotationImagery;
class QPaintDevice;
class QPainter;

// One pointer gesture on the annotation canvas, from press to release. The
// canvas picks the gesture at the press and forwards the events; the press
// itself is the first change (drags have no minimum distance). Points are
// canvas points; `imageRect` is where the capture lies at that moment.
class CanvasGesture
{
public:
    virtual ~CanvasGesture() = default;

    virtual void change(const QPointF &point, const QRectF &imageRect) = 0;
    virtual void end(const QPointF &point, const QRectF &imageRect) = 0;
    // What the gesture shows over the annotations while it lasts, drawn in
    // canvas points.
    virtual void paint(QPainter &painter, const QRectF &imageRect, AnnotationImagery &imagery)
    {
        (void)painter;
        (void)imageRect;
        (void)imagery;
    }
    // Where paint() draws, in canvas points (empty: nowhere), at
    // `deviceScale` device pixels per point; `device` measures text.
    virtual QRectF paintBounds(const QRectF &imageRect, qreal deviceScale, const QPaintDevice *device) const
    {
        (void)imageRect;
        (void)deviceScale;
        (void)device;
        return QRectF();
    }
};
