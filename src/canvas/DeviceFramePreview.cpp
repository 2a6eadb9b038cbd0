/*
 * Places a content widget inside a device frame. The preview paints the layers below the capture,
 * the content child sits at the capture's mapped rectangle with its clip announced, and a
 * mouse-transparent child on top paints the layers above. setFrame() and refresh() both rebuild
 * the layout from the style, the capture size and whether the overlay image loaded, then place the
 * content and repaint both layers; a resize only places them again. Both painting widgets take the
 * same transform and clip through beginFramePainting().
 */
#include "canvas/DeviceFramePreview.h"

#include "canvas/DeviceFrameOverlays.h"

#include <QPainter>

// The frame's layers above the capture, over the content; pointer input
// passes through it to the content beneath.
class FrameAboveView : public QWidget
{
public:
    explicit FrameAboveView(DeviceFramePreview *preview)
        : QWidget(preview)
        , m_preview(preview)
    {
        // Presses and drags fall through to the content below. Without a system background the
        // child paints nothing but the upper frame layers.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_preview->m_layout.style == DeviceFrameStyle::none)
            return;
        QPainter p(this);
        m_preview->beginFramePainting(p);
        DeviceFrame::paintAbove(p, m_preview->m_layout, m_preview->m_overlay);
    }

private:
    DeviceFramePreview *m_preview;
};

DeviceFramePreview::DeviceFramePreview(DeviceFrameStyle style, QWidget *content, DeviceFrameOverlays *overlays,
                                       QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_content(content)
    , m_overlays(overlays)
    , m_overlayView(new FrameAboveView(this))
{
    // The content is reparented here, and the raise() that follows keeps it beneath the overlay
    // view, between the two frame layers.
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    m_overlayView->raise();
    refresh();
}

DeviceFramePreview::~DeviceFramePreview() = default;

QWidget *DeviceFramePreview::takeContent()
{
    QWidget *content = m_content;
    m_content = nullptr;
    return content;
}

void DeviceFramePreview::setFrame(const QSizeF &captureSize, const QTransform &toWidget, const QPainterPath &clip,
                                  const QRectF &covered)
{
    m_captureSize = captureSize;
    m_toWidget = toWidget;
    m_clip = clip;
    m_covered = covered;
    m_layout = DeviceFrame::frameLayout(m_style, m_captureSize, !m_overlay.isNull());
    layoutContent();
    update();
    m_overlayView->update();
}

void DeviceFramePreview::refresh()
{
    const std::optional<DeviceFrameArtwork> art = artwork(m_style);
    m_overlay = art && m_overlays ? m_overlays->overlay(*art) : QImage();
    m_layout = DeviceFrame::frameLayout(m_style, m_captureSize, !m_overlay.isNull());
    layoutContent();
    update();
    m_overlayView->update();
}

void DeviceFramePreview::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

void DeviceFramePreview::layoutContent()
{
    // The overlay child is resized and raised on every layout, so it still covers the whole
    // preview and stays above the content.
    m_overlayView->setGeometry(rect());
    m_overlayView->raise();
    m_screenRect = m_toWidget.mapRect(m_layout.captureRect);
    if (!m_content)
        return;
    // A capture rectangle that maps to an invalid one gives the content an empty geometry.
    const QRect geometry = m_screenRect.isValid() ? m_screenRect.toAlignedRect() : QRect();
    m_content->setGeometry(geometry);
    QPainterPath clip = m_layout.captureClip;
    // The layout's own capture clip and the composer's clip are intersected; when one is empty,
    // the other is used alone.
    if (!m_clip.isEmpty())
        clip = clip.isEmpty() ? m_clip : clip.intersected(m_clip);
    QTransform toContent = m_toWidget;
    // The clip is mapped from frame points into this widget and then shifted by the content's
    // top-left. That corner was rounded outward by toAlignedRect.
    toContent *= QTransform::fromTranslate(-geometry.left(), -geometry.top());
    m_contentClip = clip.isEmpty() ? QPainterPath() : toContent.map(clip);
    emit contentClipChanged(m_contentClip);
    // The placement is the exact capture rectangle relative to the rounded corner. For example, a
    // capture whose mapped left edge is 10.4 gives a geometry left edge of 10 and a placement left
    // edge of 0.4.
    emit contentPlacementChanged(m_screenRect.translated(-QPointF(geometry.topLeft())));
}

void DeviceFramePreview::beginFramePainting(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // setTransform replaces any transform already set, so frame points map straight into this
    // widget's coordinates.
    painter.setTransform(m_toWidget);
    if (!m_clip.isEmpty())
        painter.setClipPath(m_clip, Qt::IntersectClip);
}

void DeviceFramePreview::paintEvent(QPaintEvent *)
{
    if (m_layout.style == DeviceFrameStyle::none)
        return;
    QPainter painter(this);
    beginFramePainting(painter);
    DeviceFrame::paintBelow(painter, m_layout, m_covered);
}
