#pragma once

#include "editor/WorkspaceGeometry.h"

#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>

class CaptureStore;
class EditorState;
class LoopingVideoBackground;
class NotificationHub;
class QLabel;
class ScreenshotComposer;
class SettingsStore;
class VideoPlayerPort;

// The centre pane of the editor: the picture the export writes (the
// composer), fitted at its proportions into the pane (34 points in from every
// edge) and scaled by the stored zoom about its centre, with the status line
// 16 points below while the status is not empty (as wide as the canvas area:
// a long line wraps 34 points in from the pane's sides).
//
// The workspace paints its fill; the composer paints the composition, its
// backdrop included. While the looping video is the backdrop layer, the
// workspace hands the composer the video's current picture, which the
// composer paints as the export paints the video's poster. A change of the
// stored zoom animates over 0.18 s. Reads the editor state, the capture
// store and the "canvasZoom" setting; writes nothing.
class CanvasWorkspace : public QWidget
{
    Q_OBJECT

public:
    using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayerPort>()>;

    CanvasWorkspace(EditorState *state, CaptureStore *store, SettingsStore *settings, NotificationHub *hub,
                    VideoPlayerFactory videoPlayers, QWidget *parent = nullptr);
    ~CanvasWorkspace() override;

    bool hasActiveBackground() const;
    QString canvasZoom() const;
    qreal zoomScale() const;
    // The scale drawn now (moves towards zoomScale() while the zoom animates).
    qreal displayedZoom() const { return m_displayedZoom; }
    bool isZoomAnimating() const { return m_zoomAnimation.state() == QAbstractAnimation::Running; }
    // Width over height of the composition (the exported picture).
    qreal canvasAspectRatio() const;
    WorkspaceGeometry::BackdropLayer backdropLayer() const;

    // The canvas area (before fitting) and the canvas, unscaled, in widget coordinates.
    QRectF canvasArea() const { return m_canvasArea; }
    QRectF canvasRect() const { return m_canvasRect; }
    // The canvas as drawn, with the zoom applied.
    QRectF displayedCanvasRect() const;
    // The inset surface before the zoom; empty while none is shown.
    QRectF surfaceRect() const;

    ScreenshotComposer *composer() const { return m_composer; }
    // The status line; null while the status is empty.
    QLabel *statusLine() const;
    // The video layer; null while the canvas does not choose it.
    LoopingVideoBackground *videoLayer() const { return m_video.get(); }

    // Lays everything out again (the stores' change signals call it).
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The editor closed, hidden or minimised hides the workspace too: the
    // video pauses and lets go of its file until the workspace shows again.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void zoomChanged();
    void updateVideoLayer();
    QTransform zoomTransform() const;

    EditorState *m_state;
    CaptureStore *m_store;
    SettingsStore *m_settings;
    NotificationHub *m_hub;
    VideoPlayerFactory m_videoPlayers;
    ScreenshotComposer *m_composer;
    QLabel *m_status;
    std::unique_ptr<LoopingVideoBackground> m_video;
    QVariantAnimation m_zoomAnimation;
    qreal m_displayedZoom = 1;
    QRectF m_canvasArea;
    QRectF m_canvasRect;
};
