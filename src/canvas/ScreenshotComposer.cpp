#include "canvas/ScreenshotComposer.h"

#include "canvas/DeviceFramePreview.h"
#include "canvas/EmptyScreenshotPrompt.h"
#include "canvas/ScreenshotAnnotationCanvas.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "render/CaptureImageSource.h"
#include "render/ImageProcessing.h"
#include "render/PointPainting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The surface without a capture: 16:9, of a common capture's size.
const QSizeF kPromptSurfaceSize(1280, 720);

} // namespace

ScreenshotComposer::ScreenshotComposer(EditorState *state, CaptureImageSource *source, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_source(source)
    , m_canvas(new ScreenshotAnnotationCanvas(state, source, this))
    , m_prompt(new EmptyScreenshotPrompt(this))
{
    const auto again = [this] { reevaluate(); };
    for (auto signal : {&EditorState::selectedDeviceFrameChanged, &EditorState::customBackgroundImageChanged,
                        &EditorState::customBackgroundVideoPathChanged, &EditorState::selectedPresetChanged,
                        &EditorState::insetChanged, &EditorState::cornerRadiusChanged,
                        &EditorState::autoBalanceChanged, &EditorState::paddingChanged,
                        &EditorState::shadowChanged, &EditorState::ratioChanged, &EditorState::alignmentChanged})
        connect(state, signal, this, again);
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

qreal ScreenshotComposer::canvasAspectRatio() const
{
    const QSizeF size = m_layout.canvasSize;
    const qreal ratio = size.width() / std::max(size.height(), 1.0);
    return std::isfinite(ratio) && ratio > 0 ? ratio : 16.0 / 9.0;
}

QSizeF ScreenshotComposer::framedSize(const Picture &image)
{
    const DeviceFrameStyle style = m_state->selectedDeviceFrame();
    if (style == DeviceFrameStyle::none || image.isNull())
        return image.size();
    // The export's own rule: the photographic frame when its picture loads,
    // else the drawn frame of the style.
    const std::optional<DeviceFrameArtwork> art = artwork(style);
    const bool loads = art && !m_overlays.overlay(*art).isNull();
    return DeviceFrame::frameLayout(style, image.size(), loads).frameSize;
}

qreal ScreenshotComposer::viewScale() const
{
    const qreal w = m_layout.canvasSize.width();
    return w > 0 ? m_contentRect.width() / w : 0;
}

QRectF ScreenshotComposer::toView(const QRectF &rect) const
{
    const qreal s = viewScale();
    return QRectF(m_contentRect.x() + rect.x() * s, m_contentRect.y() + rect.y() * s, rect.width() * s,
                  rect.height() * s);
}

void ScreenshotComposer::setBackdropPicture(BackdropPicture picture)
{
    const bool changed = bool(picture) != bool(m_backdropPicture);
    m_backdropPicture = std::move(picture);
    if (changed)
        reevaluate();
    else
        update();
}

CompositionLayout ScreenshotComposer::promptLayout() const
{
    // A 16:9 surface without a frame holding the prompt inset by the inset;
    // on the backdrop when there is one, else alone.
    const qreal inset = std::isfinite(m_state->inset()) ? std::clamp(m_state->inset(), 0.0, 300.0) : 0;
    const QSizeF place(kPromptSurfaceSize.width() - 2 * inset, kPromptSurfaceSize.height() - 2 * inset);
    CompositionLayout::Look look = CompositionLayout::Look::of(*m_state);
    look.frame = DeviceFrameStyle::none;
    look.inset = inset;
    CompositionLayout layout = CompositionLayout::of(place, look, QColor(), false, bool(m_backdropPicture));
    if (!layout.composed) {
        const qreal radius = m_state->cornerRadius();
        layout.composed = true;
        layout.canvasSize = kPromptSurfaceSize;
        layout.surfaceRect = QRectF(QPointF(0, 0), kPromptSurfaceSize);
        layout.framedRect = layout.surfaceRect.adjusted(inset, inset, -inset, -inset);
        layout.cornerRadius = std::isfinite(radius) && radius > 0 ? radius : 0;
        layout.shadow = 0;
    }
    layout.insetColor = colorFromHex(0x1A1C20, 0.94);
    return layout;
}

void ScreenshotComposer::reevaluate()
{
    const Picture image = m_source->currentImage();
    const bool hasCapture = !image.isNull();
    const DeviceFrameStyle style = m_state->selectedDeviceFrame();
    const bool framed = hasCapture && style != DeviceFrameStyle::none;
    if (m_frame && (!framed || m_frame->style() != style)) {
        // The canvas (and its caches) outlives the frame around it.
        m_frame->takeContent();
        m_canvas->setParent(this);
        m_canvas->setImagePlacement(std::nullopt);
        delete m_frame;
    }
    if (framed && !m_frame) {
        m_frame = new DeviceFramePreview(style, m_canvas, &m_overlays, this);
        connect(m_frame, &DeviceFramePreview::contentClipChanged, m_canvas,
                &ScreenshotAnnotationCanvas::setClipPath);
        connect(m_frame, &DeviceFramePreview::contentPlacementChanged, m_canvas,
                [this](const QRectF &rect) { m_canvas->setImagePlacement(rect); });
        m_frame->show();
    } else if (m_frame) {
        m_frame->refresh();
    }
    if (hasCapture) {
        m_layout = CompositionLayout::of(image.size(), CompositionLayout::Look::of(*m_state), m_source->currentInsetColor(),
                                         m_frame && m_frame->showsArtwork(), bool(m_backdropPicture));
    } else {
        m_layout = promptLayout();
    }
    // Placed before shown: a widget shown without a size of its own is first
    // sized to its hint, which for the word-wrapped prompt is costly and moot.
    layoutContent();
    m_canvas->setVisible(hasCapture);
    m_prompt->setVisible(!hasCapture);
    update();
    emit compositionChanged();
}

void ScreenshotComposer::resizeEvent(QResizeEvent *)
{
    layoutContent();
}

void ScreenshotComposer::layoutContent()
{
    // The composition fitted at its proportions, centred.
    const QRectF bounds(rect());
    const qreal ratio = canvasAspectRatio();
    QSizeF size = bounds.size();
    if (size.width() > size.height() * ratio)
        size.setWidth(size.height() * ratio);
    else
        size.setHeight(size.width() / ratio);
    m_contentRect = QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                           size.width(), size.height());

    const QRectF capture = toView(m_layout.captureRect());
    if (m_source->currentImage().isNull()) {
        m_prompt->setGeometry(capture.toAlignedRect());
        return;
    }
    // The composition's points in this widget, and the surface's clip as
    // drawn here (out to the whole device pixels at the canvas's edges).
    const QTransform content = contentTransform();
    const QPainterPath framedClip = m_layout.framedClipOn(content * windowToDevicePixels(QPoint(0, 0)));
    if (m_frame) {
        const QRectF framed = content.mapRect(m_layout.framedRect);
        const QRect geometry = framed.toAlignedRect();
        m_frame->setGeometry(geometry);
        QTransform toWidget;
        toWidget.translate(framed.x() - geometry.x(), framed.y() - geometry.y());
        toWidget.scale(viewScale(), viewScale());
        const QPainterPath clip = framedClip.translated(-m_layout.framedRect.topLeft());
        // Where the frame lies on the canvas's edges it reaches the whole
        // pixels the backdrop covers there, as the export's frame covers its
        // bitmap's last row and column; elsewhere it ends where the export's,
        // seen at this scale, ends. In the frame's device pixels.
        const QTransform frameToDevice = toWidget * windowToDevicePixels(geometry.topLeft());
        const QRectF covered = frameToDevice.mapRect(
            PointPainting::reachingCanvasEdges(QTransform::fromTranslate(-m_layout.framedRect.x(),
                                                                         -m_layout.framedRect.y())
                                                   * frameToDevice,
                                               m_layout.framedRect, m_layout.canvasSize)
                .translated(-m_layout.framedRect.topLeft()));
        m_frame->setFrame(m_source->currentImage().size(), toWidget, clip, covered);
        return;
    }
    const QRect geometry = capture.toAlignedRect();
    m_canvas->setGeometry(geometry);
    m_canvas->setImagePlacement(capture.translated(-QPointF(geometry.topLeft())));
    const QTransform toCanvas = content * QTransform::fromTranslate(-geometry.x(), -geometry.y());
    m_canvas->setClipPath(framedClip.isEmpty() ? QPainterPath() : toCanvas.map(framedClip));
}

QTransform ScreenshotComposer::windowToDevicePixels(const QPoint &at) const
{
    const qreal ratio = devicePixelRatioF();
    return PointPainting::windowToDevicePixels(ratio, QPointF(mapTo(window(), at)) * ratio);
}

void ScreenshotComposer::moveEvent(QMoveEvent *)
{
    // Where the widget begins inside a device pixel may have changed.
    layoutContent();
}

QTransform ScreenshotComposer::contentTransform() const
{
    return QTransform::fromScale(viewScale(), viewScale())
        * QTransform::fromTranslate(m_contentRect.x(), m_contentRect.y());
}

void ScreenshotComposer::paintEvent(QPaintEvent *)
{
    if (!m_layout.composed || m_contentRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(contentTransform());
    // The backdrop fills the view's pixels the canvas touches, as the export
    // fills its bitmap's: no see-through edge where the canvas ends inside a pixel.
    const QRectF canvas = PointPainting::wholePixelsAround(painter, QRectF(QPointF(0, 0), m_layout.canvasSize));
    painter.save();
    painter.setClipRect(canvas, Qt::IntersectClip);
    if (m_backdropPicture) {
        // As the export paints the video's poster; nothing but the darkening
        // while the video has no picture.
        const Picture picture = m_backdropPicture();
        if (picture.isNull())
            ImageProcessing::paintBackdropShade(painter, canvas);
        else
            ImageProcessing::paintBackdrop(painter, BackdropPreset::none(), picture, canvas);
    } else if (!m_state->customBackgroundImage().isNull() || !(m_state->selectedPreset() == BackdropPreset::none())) {
        const QImage &background = m_state->customBackgroundImage();
        ImageProcessing::paintBackdrop(painter, m_state->selectedPreset(),
                                       background.isNull() ? Picture() : Picture(background), canvas);
    }
    painter.restore();
    ImageProcessing::paintSurface(painter, m_layout.surfaceOn(PointPainting::toDevicePixels(painter)),
                                  m_layout.cornerRadius, m_layout.shadow, m_layout.insetColor);
}
