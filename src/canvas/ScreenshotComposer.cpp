#include "canvas/ScreenshotComposer.h"

#include "canvas/DeviceFramePreview.h"
#include "canvas/EmptyScreenshotPrompt.h"
#include "canvas/PanelShape.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "render/CaptureImageSource.h"
#include "render/ImageProcessing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

qreal finiteOr(qreal value, qreal fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

ScreenshotComposer::ScreenshotComposer(EditorState *state, CaptureImageSource *source, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_source(source)
    , m_canvas(new ScreenshotAnnotationCanvas(state, source, this))
    , m_prompt(new EmptyScreenshotPrompt(this))
{
    const auto again = [this] { reevaluate(); };
    connect(state, &EditorState::selectedDeviceFrameChanged, this, again);
    connect(state, &EditorState::customBackgroundImageChanged, this, again);
    connect(state, &EditorState::customBackgroundVideoPathChanged, this, again);
    connect(state, &EditorState::selectedPresetChanged, this, again);
    connect(state, &EditorState::insetChanged, this, again);
    connect(state, &EditorState::cornerRadiusChanged, this, again);
    connect(state, &EditorState::autoBalanceChanged, this, again);
    connect(source, &CaptureImageSource::currentImageChanged, this, again);
    connect(source, &CaptureImageSource::currentInsetColorChanged, this, again);
    reevaluate();
}

ScreenshotComposer::~ScreenshotComposer() = default;

bool ScreenshotComposer::hasActiveBackground() const
{
    return !m_state->customBackgroundImage().isNull() || m_state->customBackgroundVideoPath().has_value()
        || !(m_state->selectedPreset() == BackdropPreset::none());
}

bool ScreenshotComposer::showsSurface() const
{
    return m_surface;
}

QColor ScreenshotComposer::insetFill() const
{
    if (m_source->currentImage().isNull())
        return colorFromHex(0x1A1C20, 0.94);
    return m_state->autoBalance() ? m_source->currentInsetColor() : colorFromHex(0x1A1C20);
}

QSizeF ScreenshotComposer::framedSize(const Picture &image)
{
    const DeviceFrameStyle style = m_state->selectedDeviceFrame();
    if (style == DeviceFrameStyle::none || image.isNull())
        return image.size();
    // The export's own rule: the photographic frame when its picture loads,
    // else the drawn frame of the style.
    if (const std::optional<DeviceFrameArtwork> art = artwork(style)) {
        if (!m_overlays.overlay(*art).isNull())
            return ImageProcessing::artworkGeometry(*art, image.size()).canvasSize;
    }
    return ImageProcessing::drawnFrameGeometry(style, image.size()).frameSize;
}

qreal ScreenshotComposer::aspectRatio(const Picture &image, bool surface)
{
    if (image.isNull())
        return 16.0 / 9.0;
    const QSizeF framed = framedSize(image);
    const qreal i = surface ? 2 * finiteOr(m_state->inset(), 0) : 0;
    const qreal ratio = (framed.width() + i) / std::max(framed.height() + i, 1.0);
    return std::isfinite(ratio) && ratio > 0 ? ratio : 16.0 / 9.0;
}

qreal ScreenshotComposer::surfaceAspectRatio() const
{
    return m_ratio;
}

void ScreenshotComposer::reevaluate()
{
    const Picture image = m_source->currentImage();
    const bool hasCapture = !image.isNull();
    const DeviceFrameStyle style = m_state->selectedDeviceFrame();
    m_surface = !hasCapture || (hasActiveBackground() && style == DeviceFrameStyle::none);
    m_ratio = aspectRatio(image, m_surface);

    const bool framed = hasCapture && style != DeviceFrameStyle::none;
    if (m_frame && (!framed || m_frame->style() != style)) {
        // The canvas (and its caches) outlives the frame around it.
        m_frame->takeContent();
        m_canvas->setParent(this);
        delete m_frame;
    }
    if (framed && !m_frame) {
        m_frame = new DeviceFramePreview(style, m_canvas, &m_overlays, this);
        connect(m_frame, &DeviceFramePreview::contentClipChanged, m_canvas,
                &ScreenshotAnnotationCanvas::setClipPath);
        m_canvas->setClipPath(m_frame->contentClip());
        m_frame->show();
    } else if (m_frame) {
        m_frame->refresh();
    }
    m_canvas->setVisible(hasCapture);
    m_prompt->setVisible(!hasCapture);
    layoutContent();
    update();
}

void ScreenshotComposer::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

void ScreenshotComposer::layoutContent()
{
    // Fitted at the ratio, centred.
    const QRectF bounds(rect());
    QSizeF size = bounds.size();
    if (size.width() > size.height() * m_ratio)
        size.setWidth(size.height() * m_ratio);
    else
        size.setHeight(size.width() / m_ratio);
    m_contentRect = QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                           size.width(), size.height());

    if (!m_surface) {
        const QRect geometry = m_contentRect.toAlignedRect();
        if (m_frame) {
            m_frame->setGeometry(geometry);
        } else {
            m_canvas->setGeometry(geometry);
            m_canvas->setClipPath(QPainterPath());
        }
        return;
    }
    const qreal inset = finiteOr(m_state->inset(), 0);
    const QRectF inner = m_contentRect.adjusted(inset, inset, -inset, -inset);
    const QRect geometry = inner.isValid() ? inner.toAlignedRect() : QRect();
    QWidget *content = m_source->currentImage().isNull() ? static_cast<QWidget *>(m_prompt) : m_canvas;
    content->setGeometry(geometry);
    if (content == m_canvas) {
        // The stack is clipped to the surface's rounded shape.
        const QPainterPath surface = PanelShape::path(m_contentRect, finiteOr(m_state->cornerRadius(), 0));
        m_canvas->setClipPath(surface.translated(-QPointF(geometry.topLeft())));
    }
}

void ScreenshotComposer::paintEvent(QPaintEvent *)
{
    if (!m_surface)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(PanelShape::path(m_contentRect, finiteOr(m_state->cornerRadius(), 0)), insetFill());
}
