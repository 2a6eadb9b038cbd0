#pragma once

#include "canvas/DeviceFrameOverlays.h"
#include "render/Picture.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class CaptureImageSource;
class DeviceFramePreview;
class EditorState;
class EmptyScreenshotPrompt;
class ScreenshotAnnotationCanvas;

// The centre of the editor: the prompt without a capture; otherwise the
// capture's annotation canvas, bare or in its device frame, or, when a
// backdrop is active and no frame is selected, on the rounded inset surface.
//
// - With a capture and (no active backdrop, or a frame): the framed canvas
//   alone, fitted at the framed capture's proportions; no surface, no clip.
// - Otherwise: a rounded surface (radius cornerRadius) in the inset colour,
//   fitted at the proportions of what it holds plus the inset on both sides,
//   holding the canvas or the prompt inset by `inset` and clipped to the
//   surface's shape.
// A backdrop is active with a background picture, a background video or a
// preset other than none. The proportions come from the framed size the
// export would give, computed from the frame geometry (the overlay pictures
// are decoded once per file, nothing is rendered to measure). The composer
// paints neither the backdrop nor the padding nor its own shadow: the editor
// window does. It re-evaluates whenever the capture, its inset colour, the
// frame, the backdrop, the inset, the corner radius or auto-balance change.
class ScreenshotComposer : public QWidget
{
    Q_OBJECT

public:
    ScreenshotComposer(EditorState *state, CaptureImageSource *source, QWidget *parent = nullptr);
    ~ScreenshotComposer() override;

    bool hasActiveBackground() const;
    // Whether the rounded inset surface is shown (else the framed canvas alone).
    bool showsSurface() const;
    // Width over height of what the composer shows.
    qreal surfaceAspectRatio() const;
    QColor insetFill() const;
    // The size of the exported framed capture for the selected frame.
    QSizeF framedSize(const Picture &image);
    // What is shown (the surface, or the framed canvas), fitted and centred.
    QRectF contentRect() const { return m_contentRect; }

    ScreenshotAnnotationCanvas *canvas() const { return m_canvas; }
    // The device frame around the canvas; null while none is shown.
    DeviceFramePreview *framePreview() const { return m_frame; }
    EmptyScreenshotPrompt *prompt() const { return m_prompt; }
    DeviceFrameOverlays &overlays() { return m_overlays; }

    // Evaluates everything again (the stores' change signals call it).
    void reevaluate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    qreal aspectRatio(const Picture &image, bool surface);

    EditorState *m_state;
    CaptureImageSource *m_source;
    DeviceFrameOverlays m_overlays;
    ScreenshotAnnotationCanvas *m_canvas;
    EmptyScreenshotPrompt *m_prompt;
    QPointer<DeviceFramePreview> m_frame;
    bool m_surface = true;
    qreal m_ratio = 16.0 / 9.0;
    QRectF m_contentRect;
};
