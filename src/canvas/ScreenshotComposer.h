#pragma once

#include "canvas/DeviceFrameOverlays.h"
#include "render/CompositionLayout.h"
#include "render/Picture.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class CaptureImageSource;
class DeviceFramePreview;
class EditorState;
class EmptyScreenshotPrompt;
class ScreenshotAnnotationCanvas;

// The centre of the editor: the picture the export writes, at the view's
// scale. With a capture it is the export's composition (CompositionLayout)
// fitted into the widget and drawn with the export's own layers: the
// backdrop, the inset surface with its shadow, the device frame, and the
// capture's live annotation canvas where the export puts the capture, cut by
// the surface's rounded corners and the frame's screen as the export cuts it.
// Without a capture: a 16:9 surface in the inset colour (0x1A1C20 at 0.94)
// on the backdrop, with the prompt in the capture's place.
//
// The editor's looping video stands where the export has the video's poster
// (its background picture): while the workspace hands in the video's current
// picture, the composer lays it out and paints it as the export paints its
// background picture, filling the canvas (centred, cut to it) under the same
// darkening. The composer re-evaluates whenever the capture, its inset colour
// or any setting of the look changes.
class ScreenshotComposer : public QWidget
{
    Q_OBJECT

public:
    // The looping video's current picture (a null picture while it has none).
    using BackdropPicture = std::function<Picture()>;

    ScreenshotComposer(EditorState *state, CaptureImageSource *source, QWidget *parent = nullptr);
    ~ScreenshotComposer() override;

    bool hasActiveBackground() const;
    // Whether the rounded inset surface is shown.
    bool showsSurface() const { return m_layout.composed; }
    // Width over height of the whole composition.
    qreal canvasAspectRatio() const;
    QColor insetFill() const { return m_layout.insetColor; }
    // The size of the exported framed capture for the selected frame.
    QSizeF framedSize(const Picture &image);
    // The composition in export points, and where it is shown in this widget.
    const CompositionLayout &composition() const { return m_layout; }
    QRectF contentRect() const { return m_contentRect; }
    // View points per export point.
    qreal viewScale() const;
    // A rectangle of the composition's points in this widget's coordinates.
    QRectF toView(const QRectF &rect) const;

    ScreenshotAnnotationCanvas *canvas() const { return m_canvas; }
    // The device frame around the canvas; null while none is shown.
    DeviceFramePreview *framePreview() const { return m_frame; }
    EmptyScreenshotPrompt *prompt() const { return m_prompt; }
    DeviceFrameOverlays &overlays() { return m_overlays; }

    // The backdrop is the looping video's picture instead of the look's own
    // (a null function: the look's backdrop).
    void setBackdropPicture(BackdropPicture picture);

    // Evaluates everything again (the stores' change signals call it).
    void reevaluate();

signals:
    // The composition's proportions or content changed.
    void compositionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    CompositionLayout promptLayout() const;
    void layoutContent();
    // The composition's points to this widget's coordinates.
    QTransform contentTransform() const;
    // The coordinates of this widget, moved to begin at `at`, to the device
    // pixels its painter paints there (PointPainting::windowToDevicePixels()).
    QTransform windowToDevicePixels(const QPoint &at) const;

    EditorState *m_state;
    CaptureImageSource *m_source;
    DeviceFrameOverlays m_overlays;
    ScreenshotAnnotationCanvas *m_canvas;
    EmptyScreenshotPrompt *m_prompt;
    QPointer<DeviceFramePreview> m_frame;
    BackdropPicture m_backdropPicture;
    CompositionLayout m_layout;
    QRectF m_contentRect;
};
