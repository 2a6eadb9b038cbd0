#pragma once

#include "model/DeviceFrameStyle.h"
#include "render/DeviceFrame.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QTransform>
#include <QWidget>

class DeviceFrameOverlays;

// A device frame around a content widget (the annotation canvas), in the
// preview, drawn with the export's own frame layers at the view's scale: what
// lies below the capture (the drawn shell, or the screen backing of a
// photographic frame) is painted by this widget, the content takes the
// capture's place, and what lies above the capture (the overlay picture, or
// the drawn screen border, bars and dots) is painted by a child over the
// content that takes no pointer input, so drags over it reach the content.
//
// The frame (in the framed picture's points) is mapped into this widget by a
// transform the composer sets, together with the clip the surface's rounded
// corners put on the frame. The content becomes a child of the preview; its
// clip path (content coordinates) is announced with contentClipChanged():
// widgets clip only with 1-bit masks, so the content clips its own painting.
class DeviceFramePreview : public QWidget
{
    Q_OBJECT

public:
    DeviceFramePreview(DeviceFrameStyle style, QWidget *content, DeviceFrameOverlays *overlays,
                       QWidget *parent = nullptr);
    ~DeviceFramePreview() override;

    DeviceFrameStyle style() const { return m_style; }
    QWidget *content() const { return m_content; }
    // Gives the content back (unparented from this preview's layout).
    QWidget *takeContent();
    // Whether the overlay picture of the style loads (the photographic frame
    // is shown, else the drawn one).
    bool showsArtwork() const { return !m_overlay.isNull(); }
    // The child painting the layers above the content.
    QWidget *overlayView() const { return m_overlayView; }
    // The capture's place in this widget's coordinates.
    QRectF screenRect() const { return m_screenRect; }
    QPainterPath contentClip() const { return m_contentClip; }

    // The frame of a capture of `captureSize` (its layout is the export's for
    // whether the overlay loads), mapped into this widget by `toWidget`;
    // `clip` (framed points, empty for none) cuts the whole frame; `covered`
    // (this widget's coordinates, empty for none): what the drawn shell
    // reaches out to beyond the frame's size.
    void setFrame(const QSizeF &captureSize, const QTransform &toWidget, const QPainterPath &clip,
                  const QRectF &covered);
    const DeviceFrame::FrameLayout &frameLayout() const { return m_layout; }

    // Reads the overlay picture again (a new evaluation) and lays out.
    void refresh();

signals:
    void contentClipChanged(const QPainterPath &clip);
    // The capture's exact place in the content's coordinates.
    void contentPlacementChanged(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void beginFramePainting(QPainter &painter) const;

    DeviceFrameStyle m_style;
    QPointer<QWidget> m_content;
    DeviceFrameOverlays *m_overlays;
    QImage m_overlay;
    QWidget *m_overlayView;
    QSizeF m_captureSize;
    QTransform m_toWidget;
    QPainterPath m_clip;
    QRectF m_covered;
    DeviceFrame::FrameLayout m_layout;
    QRectF m_screenRect;
    QPainterPath m_contentClip;

    friend class FrameAboveView;
};
