#pragma once

#include "model/DeviceFrameStyle.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class DeviceFrameOverlays;
class PanelDecoration;

// Bezel sizes of the drawn device frame for a view of (W, H), s = min(W, H):
// side max(12, 0.045 s); top max(18, 0.068 s); bottom max(26, 0.09 s) for the
// laptop, else top; radius 0 / 0.055 s / 0.13 s / 0.09 s / 0.055 s (none,
// laptop, phone, tablet, browser); screen radius max(8, radius - 0.42 side).
struct FrameMetrics
{
    qreal side = 0;
    qreal top = 0;
    qreal bottom = 0;
    qreal radius = 0;
    qreal screenRadius = 0;
};

// A device frame around a content widget (the annotation canvas), in the
// preview. A device style whose overlay picture loads shows the photographic
// frame: the view takes the picture's proportions, the content fills the
// picture's screen opening (on a 0x101214 backing, clipped to the opening's
// rounded corners) and the picture lies over everything in a child that
// takes no pointer input, so drags over it reach the content. Otherwise (the
// browser, or a missing or unreadable picture) the drawn bezel: a
// white-to-0xAEB3BB gradient in the frame's rounded shape with the shared
// rims and shadows, the content inset by the bezels and clipped to the
// screen radius, the phone's pill and the browser's three dots.
//
// The content becomes a child of the preview. Its clip path (content
// coordinates) is announced with contentClipChanged(): widgets clip only
// with 1-bit masks, so the content clips its own painting.
class DeviceFramePreview : public QWidget
{
    Q_OBJECT

public:
    DeviceFramePreview(DeviceFrameStyle style, QWidget *content, DeviceFrameOverlays *overlays,
                       QWidget *parent = nullptr);
    ~DeviceFramePreview() override;

    static FrameMetrics metrics(DeviceFrameStyle style, const QSizeF &size);

    DeviceFrameStyle style() const { return m_style; }
    QWidget *content() const { return m_content; }
    // Gives the content back (unparented from this preview's layout).
    QWidget *takeContent();
    // Whether the photographic frame is shown (else the drawn bezel).
    bool showsArtwork() const { return !m_overlay.isNull(); }
    // The child showing the overlay picture; hidden with the drawn bezel.
    QWidget *overlayView() const { return m_overlayView; }
    // The screen opening in this widget's coordinates and its corner radius.
    QRectF screenRect() const { return m_screenRect; }
    qreal screenRadius() const { return m_screenRadius; }
    QPainterPath contentClip() const { return m_contentClip; }

    // Reads the overlay picture again (a new evaluation) and lays out.
    void refresh();

signals:
    void contentClipChanged(const QPainterPath &clip);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void paintBezel(QPainter &painter);

    DeviceFrameStyle m_style;
    QPointer<QWidget> m_content;
    DeviceFrameOverlays *m_overlays;
    QImage m_overlay;
    QWidget *m_overlayView;
    PanelDecoration *m_depth = nullptr;
    QRectF m_artworkRect;
    QRectF m_screenRect;
    qreal m_screenRadius = 0;
    QPainterPath m_contentClip;
};
