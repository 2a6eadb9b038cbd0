#include "canvas/DeviceFramePreview.h"

#include "canvas/DeviceFrameOverlays.h"
#include "canvas/PanelDecoration.h"
#include "canvas/PanelShape.h"
#include "model/ColorHex.h"
#include "render/ImageProcessing.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The overlay picture stretched over the frame; pointer input passes through
// it to the content beneath.
class OverlayView : public QWidget
{
public:
    explicit OverlayView(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
    }

    QImage picture;
    QRectF target; // in this widget's coordinates

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (picture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, picture, QRectF(picture.rect()));
    }
};

QColor opacity(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

DeviceFramePreview::DeviceFramePreview(DeviceFrameStyle style, QWidget *content, DeviceFrameOverlays *overlays,
                                       QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_content(content)
    , m_overlays(overlays)
    , m_overlayView(new OverlayView(this))
{
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
    m_overlayView->raise();
    refresh();
}

DeviceFramePreview::~DeviceFramePreview() = default;

FrameMetrics DeviceFramePreview::metrics(DeviceFrameStyle style, const QSizeF &size)
{
    const qreal s = std::min(size.width(), size.height());
    FrameMetrics m;
    m.side = std::max(12.0, 0.045 * s);
    m.top = std::max(18.0, 0.068 * s);
    m.bottom = style == DeviceFrameStyle::macBook ? std::max(26.0, 0.09 * s) : m.top;
    switch (style) {
    case DeviceFrameStyle::none:
        m.radius = 0;
        break;
    case DeviceFrameStyle::macBook:
    case DeviceFrameStyle::browser:
        m.radius = 0.055 * s;
        break;
    case DeviceFrameStyle::iPhone:
        m.radius = 0.13 * s;
        break;
    case DeviceFrameStyle::iPad:
        m.radius = 0.09 * s;
        break;
    }
    m.screenRadius = std::max(8.0, m.radius - 0.42 * m.side);
    return m;
}

QWidget *DeviceFramePreview::takeContent()
{
    QWidget *content = m_content;
    m_content = nullptr;
    return content;
}

void DeviceFramePreview::refresh()
{
    const std::optional<DeviceFrameArtwork> art = artwork(m_style);
    m_overlay = art && m_overlays ? m_overlays->overlay(*art) : QImage();
    auto *view = static_cast<OverlayView *>(m_overlayView);
    view->picture = m_overlay;
    view->setVisible(!m_overlay.isNull());
    // The rims and shadows belong to the drawn bezel only.
    if (m_overlay.isNull() && !m_depth)
        m_depth = softDepth(this, 0);
    if (!m_overlay.isNull() && m_depth) {
        delete m_depth;
        m_depth = nullptr;
    }
    layoutContent();
    update();
}

void DeviceFramePreview::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

void DeviceFramePreview::layoutContent()
{
    const QRectF bounds(rect());
    if (!m_overlay.isNull()) {
        const DeviceFrameArtwork art = *artwork(m_style);
        // The view takes the picture's proportions (fitted, centred).
        m_artworkRect = ImageProcessing::fittedRect(art.pixelSize, bounds);
        m_screenRect = art.screenRectIn(m_artworkRect.size()).translated(m_artworkRect.topLeft());
        m_screenRadius = art.screenCornerRadiusIn(m_artworkRect.size());
        auto *view = static_cast<OverlayView *>(m_overlayView);
        const QRect viewGeometry = m_artworkRect.toAlignedRect();
        view->setGeometry(viewGeometry);
        view->target = m_artworkRect.translated(-QPointF(viewGeometry.topLeft()));
        view->raise();
    } else {
        const FrameMetrics m = metrics(m_style, bounds.size());
        m_artworkRect = bounds;
        m_screenRect = bounds.adjusted(m.side, m.top, -m.side, -m.bottom);
        m_screenRadius = m.screenRadius;
        if (m_depth)
            m_depth->setRadius(m.radius);
    }
    if (m_content) {
        const QRect geometry = m_screenRect.isValid() ? m_screenRect.toAlignedRect() : QRect();
        m_content->setGeometry(geometry);
        m_contentClip = PanelShape::path(m_screenRect.translated(-QPointF(geometry.topLeft())), m_screenRadius);
        emit contentClipChanged(m_contentClip);
    }
}

void DeviceFramePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!m_overlay.isNull()) {
        // The screen behind the content.
        painter.fillPath(PanelShape::path(m_screenRect, m_screenRadius), QColor(0x10, 0x12, 0x14));
        return;
    }
    paintBezel(painter);
}

void DeviceFramePreview::paintBezel(QPainter &painter)
{
    const QRectF s(rect());
    const FrameMetrics m = metrics(m_style, s.size());
    QLinearGradient body(s.topLeft(), s.bottomLeft());
    body.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.96f));
    body.setColorAt(1, colorFromHex(0xAEB3BB, 0.96));
    painter.fillPath(PanelShape::path(s, m.radius), body);

    if (m_style == DeviceFrameStyle::browser) {
        // Three equal circles in a row (spacing 7) filling a 52 × 20 box
        // centred at (38, top / 2).
        const QRectF box(38 - 26, m.top * 0.5 - 10, 52, 20);
        const qreal d = std::min((box.width() - 2 * 7) / 3, box.height());
        const QColor colors[3] = {StandardColor::red(), StandardColor::yellow(), StandardColor::green()};
        for (int i = 0; i < 3; ++i) {
            const QPointF centre(box.left() + d / 2 + i * (d + 7), box.center().y());
            painter.setPen(Qt::NoPen);
            painter.setBrush(opacity(colors[i], 0.82));
            painter.drawEllipse(centre, d / 2, d / 2);
        }
    } else if (m_style == DeviceFrameStyle::iPhone) {
        const qreal w = s.width() * 0.16;
        const qreal h = std::max(7.0, s.height() * 0.018);
        const QRectF pill(s.width() / 2 - w / 2, m.top * 0.55 - h / 2, w, h);
        painter.fillPath(PanelShape::path(pill, h / 2), QColor::fromRgbF(0, 0, 0, 0.82f));
    }
}
