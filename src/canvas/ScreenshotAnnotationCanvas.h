#pragma once

#include "canvas/CanvasImagery.h"
#include "canvas/CanvasScene.h"
#include "render/ImageProcessing.h"

#include <QPainterPath>
#include <QWidget>

#include <memory>
#include <optional>

class CanvasGesture;
class CaptureImageSource;
class EditorState;

// The editor's interactive surface for the current capture: the capture
// fitted into the widget, every annotation drawn over it, the selected
// element's outline and handles, and the gestures that draw, select, move,
// resize and crop. It holds gesture state only: every edit goes through the
// editor state, the capture comes from the source, and the widget repaints
// when either changes.
//
// A press goes, in this order, to a handle of the selected element, to the
// hit area of the front-most element under it (later in the list is in
// front; a magnifier with a pop-out is grabbed by its pop-out), or else to a
// drawing drag with the selected tool (the crop tool crops). The press is
// the first step of the drag: a click without movement draws an element of
// the minimum size.
//
// A change repaints only the pixels it touches: the canvas keeps the scene
// it last asked to be shown (every part with the widget pixels it paints)
// and, on each change, repaints where the parts that changed were and are.
// A paint of part of the widget draws only the capture under that part and
// the drawings that reach into it. Changes of the layout (size, placement,
// zoom, clip, capture, filters) and of the tool repaint everything.
class ScreenshotAnnotationCanvas : public QWidget
{
    Q_OBJECT

public:
    ScreenshotAnnotationCanvas(EditorState *state, CaptureImageSource *source, QWidget *parent = nullptr);
    ~ScreenshotAnnotationCanvas() override;

    // Painting is clipped to this antialiased path (widget coordinates); empty = no clip.
    void setClipPath(const QPainterPath &path);
    QPainterPath clipPath() const { return m_clipPath; }
    // The workspace's zoom: painting and pointer positions are scaled about the widget's centre; layout unchanged.
    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }
    // The filters the live layers are computed with (the standard ones by default).
    void setFilters(const ImageProcessing::Filters &filters);

    // Where the capture is drawn, in canvas points (before the zoom): the
    // placement when one is set, else the capture fitted into the widget.
    QRectF imageRect() const;
    // The capture's exact place in this widget (the composer's, which lays
    // the widget out on whole pixels around it); none: fitted.
    void setImagePlacement(const std::optional<QRectF> &rect);
    // The cached layers (for tests of the cache's life).
    const CanvasImagery &imagery() const { return m_imagery; }

    // How the placeholder of a capture that may not be shown lies: its dark
    // plate, the box its words are wrapped in, and their font. The words
    // take the capture's place, in a smaller font where they need it
    // (11 to 18 px, after the capture's height); where not even 11 px fits
    // (a small capture), the plate grows around them, centred on the
    // capture, within `area` (the canvas).
    struct WithheldLayout
    {
        QRectF plate;
        QRectF text;
        QFont font;
    };
    static WithheldLayout withheldLayout(const QRectF &imageRect, const QRectF &area, const QString &text,
                                         const QFont &base);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF canvasPoint(const QPointF &widgetPoint) const;
    std::unique_ptr<CanvasGesture> gestureAt(const QPointF &point, const QRectF &imageRect);
    // Crops the capture; the annotations are cleared only when the capture
    // really changed (a failed crop keeps them).
    void crop(const QRectF &unitRect);
    void paintSelection(QPainter &painter, const QRectF &imageRect);
    // The placeholder of a capture that may not be shown: `text` says why.
    void paintWithheld(QPainter &painter, const QRectF &imageRect, const QString &text);
    // What painting the current state shows.
    CanvasScene scene() const;
    // The widget pixels a rectangle of canvas points covers when painted.
    QRect widgetBounds(const QRectF &canvasRect) const;
    // The whole widget pixels inside a rectangle of canvas points.
    QRect widgetInside(const QRectF &canvasRect) const;
    // Schedules a repaint of what changed since the scene last shown.
    void updateChanged();
    void updateAll();
    // Whether a widget area lies wholly inside the clip path.
    bool insideClip(const QRect &area) const;

    EditorState *m_state;
    CaptureImageSource *m_source;
    CanvasImagery m_imagery;
    QPainterPath m_clipPath;
    std::optional<QRectF> m_placement;
    qreal m_zoom = 1;
    std::unique_ptr<CanvasGesture> m_gesture;
    quint64 m_gestureStep = 0;
    // The scene the pending repaints leave on screen; none: not known.
    std::optional<CanvasScene> m_shown;
};
