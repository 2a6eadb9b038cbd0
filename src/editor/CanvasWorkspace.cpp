#include "editor/CanvasWorkspace.h"

#include "canvas/DeviceFramePreview.h"
#include "canvas/PanelShape.h"
#include "canvas/ScreenshotComposer.h"
#include "capture/CaptureStore.h"
#include "editor/LoopingVideoBackground.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "platform/SettingsStore.h"
#include "platform/VideoPlayerPort.h"
#include "render/ShadowPainter.h"

#include <QEasingCurve>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

using namespace WorkspaceGeometry;

namespace {

qreal finiteOr(qreal value, qreal fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The darkening over a photo or video backdrop: black 0.10 at the top to 0.15 at the bottom.
void paintBackdropShade(QPainter &painter, const QRectF &canvas)
{
    QLinearGradient shade(canvas.topLeft(), canvas.bottomLeft());
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.10f));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.15f));
    painter.fillRect(canvas, shade);
}

} // namespace

CanvasWorkspace::CanvasWorkspace(EditorState *state, CaptureStore *store, SettingsStore *settings,
                                 NotificationHub *hub, VideoPlayerFactory videoPlayers, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_store(store)
    , m_settings(settings)
    , m_hub(hub)
    , m_videoPlayers(std::move(videoPlayers))
    , m_composer(new ScreenshotComposer(state, store, this))
    , m_status(new QLabel(this))
{
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignCenter);
    QFont font = m_status->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    m_status->setFont(font);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.56f));
    m_status->setPalette(palette);

    m_displayedZoom = zoomScale();
    m_zoomAnimation.setDuration(zoomAnimationMs);
    m_zoomAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_displayedZoom = value.toReal();
        relayout();
    });
    connect(settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == zoomKey())
            zoomChanged();
    });

    const auto again = [this] { relayout(); };
    for (auto signal : {&EditorState::selectedPresetChanged, &EditorState::customBackgroundImageChanged,
                        &EditorState::customBackgroundVideoPathChanged, &EditorState::loopingBackgroundsChanged,
                        &EditorState::selectedDeviceFrameChanged, &EditorState::paddingChanged,
                        &EditorState::insetChanged, &EditorState::shadowChanged, &EditorState::cornerRadiusChanged,
                        &EditorState::ratioChanged, &EditorState::alignmentChanged})
        connect(state, signal, this, again);
    connect(store, &CaptureImageSource::currentImageChanged, this, again);
    connect(store, &CaptureStore::statusChanged, this, again);
    relayout();
}

CanvasWorkspace::~CanvasWorkspace() = default;

bool CanvasWorkspace::hasActiveBackground() const
{
    return !m_state->customBackgroundImage().isNull() || m_state->customBackgroundVideoPath().has_value()
        || m_state->selectedPreset() != BackdropPreset::none();
}

bool CanvasWorkspace::usesFloatingDeviceFrame() const
{
    return hasActiveBackground() && m_state->selectedDeviceFrame() != DeviceFrameStyle::none;
}

QString CanvasWorkspace::canvasZoom() const
{
    return m_settings->stringValue(zoomKey(), defaultZoom());
}

qreal CanvasWorkspace::zoomScale() const
{
    return WorkspaceGeometry::zoomScale(canvasZoom());
}

qreal CanvasWorkspace::autoCanvasAspectRatio() const
{
    const Picture image = m_store->currentImage();
    std::optional<QSizeF> framed;
    if (!image.isNull())
        framed = m_composer->framedSize(image);
    return WorkspaceGeometry::autoCanvasAspectRatio(framed, m_state->inset(), m_state->padding(),
                                                    hasActiveBackground(),
                                                    m_state->selectedDeviceFrame() != DeviceFrameStyle::none);
}

qreal CanvasWorkspace::canvasAspectRatio() const
{
    const QString &ratio = m_state->ratio();
    return WorkspaceGeometry::canvasAspectRatio(ratio, ratio == QLatin1String("16:9") || ratio == QLatin1String("4:3")
                                                               || ratio == QLatin1String("1:1")
                                                               || ratio == QLatin1String("9:16")
                                                           ? 0
                                                           : autoCanvasAspectRatio());
}

BackdropLayer CanvasWorkspace::backdropLayer() const
{
    return WorkspaceGeometry::backdropLayer(m_state->loopingBackgrounds(),
                                            m_state->customBackgroundVideoPath().has_value(),
                                            !m_state->customBackgroundImage().isNull(),
                                            m_state->selectedPreset() == BackdropPreset::none());
}

SurfaceShadow CanvasWorkspace::firstShadow() const
{
    return firstSurfaceShadow(m_state->shadow(), hasActiveBackground(), usesFloatingDeviceFrame());
}

SurfaceShadow CanvasWorkspace::secondShadow() const
{
    return secondSurfaceShadow(m_state->shadow(), hasActiveBackground(), usesFloatingDeviceFrame());
}

QLabel *CanvasWorkspace::statusLine() const
{
    return m_status->isHidden() ? nullptr : m_status;
}

QTransform CanvasWorkspace::zoomTransform() const
{
    const QPointF centre = m_canvasRect.center();
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.scale(m_displayedZoom, m_displayedZoom);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

QRectF CanvasWorkspace::displayedCanvasRect() const
{
    return zoomTransform().mapRect(m_canvasRect);
}

void CanvasWorkspace::zoomChanged()
{
    const qreal target = zoomScale();
    m_zoomAnimation.stop();
    if (qFuzzyCompare(target, m_displayedZoom))
        return;
    m_zoomAnimation.setStartValue(m_displayedZoom);
    m_zoomAnimation.setEndValue(target);
    m_zoomAnimation.start();
}

void CanvasWorkspace::resizeEvent(QResizeEvent *)
{
    relayout();
}

void CanvasWorkspace::relayout()
{
    // The status line under the canvas area, present only with a text.
    const QString status = m_store->status();
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    qreal bottom = height();
    if (!status.isEmpty()) {
        const int lineHeight = m_status->sizeHint().height();
        m_status->setGeometry(0, height() - lineHeight, width(), lineHeight);
        bottom = height() - lineHeight - statusSpacing;
    }
    m_canvasArea = QRectF(canvasAreaInset, canvasAreaInset, std::max(width() - 2 * canvasAreaInset, 0.0),
                          std::max(bottom - 2 * canvasAreaInset, 0.0));

    const QSizeF canvas = fittedCanvasSize(m_canvasArea.size(), canvasAspectRatio());
    m_canvasRect = QRectF(m_canvasArea.center().x() - canvas.width() / 2,
                          m_canvasArea.center().y() - canvas.height() / 2, canvas.width(), canvas.height());

    // The surface: fitted at the composer's proportions into the padded
    // canvas (at most 920 wide on a backdrop), placed by the alignment.
    const bool backdrop = hasActiveBackground();
    const qreal padding = backdrop ? finiteOr(m_state->padding(), 0) : 0;
    const QRectF padded = m_canvasRect.adjusted(padding, padding, -padding, -padding);
    QSizeF offered(std::max(padded.width(), 0.0), std::max(padded.height(), 0.0));
    if (backdrop)
        offered.setWidth(std::min(offered.width(), maximumSurfaceWidthOnBackdrop));
    const QSizeF surface = m_canvasRect.isEmpty() ? QSizeF() : fittedCanvasSize(offered, m_composer->surfaceAspectRatio());
    qreal x = padded.center().x() - surface.width() / 2;
    qreal y = padded.center().y() - surface.height() / 2;
    switch (m_state->alignment()) {
    case Alignment::topLeading: case Alignment::leading: case Alignment::bottomLeading:
        x = padded.left();
        break;
    case Alignment::topTrailing: case Alignment::trailing: case Alignment::bottomTrailing:
        x = padded.right() - surface.width();
        break;
    default:
        break;
    }
    switch (m_state->alignment()) {
    case Alignment::topLeading: case Alignment::top: case Alignment::topTrailing:
        y = padded.top();
        break;
    case Alignment::bottomLeading: case Alignment::bottom: case Alignment::bottomTrailing:
        y = padded.bottom() - surface.height();
        break;
    default:
        break;
    }
    m_surfaceRect = QRectF(QPointF(x, y), surface);
    const QRectF shown = zoomTransform().mapRect(m_surfaceRect);
    m_composer->setGeometry(shown.toAlignedRect());
    m_composer->setVisible(!shown.isEmpty());

    updateVideoLayer();
    update();
}

void CanvasWorkspace::updateVideoLayer()
{
    if (backdropLayer() != BackdropLayer::video) {
        m_video.reset();
        return;
    }
    const QString path = *m_state->customBackgroundVideoPath();
    if (m_video) {
        m_video->setPath(path);
        return;
    }
    if (!m_videoPlayers)
        return;
    m_video = std::make_unique<LoopingVideoBackground>(path, m_videoPlayers(), m_hub);
    connect(m_video.get(), &LoopingVideoBackground::frameChanged, this,
            [this] { update(displayedCanvasRect().toAlignedRect()); });
}

void CanvasWorkspace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colorFromHex(0x161719));
    if (m_canvasRect.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(zoomTransform());
    painter.setClipRect(m_canvasRect);
    paintBackdrop(painter, m_canvasRect);

    // The surface's shadows, cast by the rounded surface the composer paints.
    const QRectF content = m_composer->contentRect();
    if (!content.isEmpty() && (firstShadow().opacity > 0 || secondShadow().opacity > 0)) {
        const qreal toCanvas = m_displayedZoom > 0 ? 1 / m_displayedZoom : 1;
        const QRectF surface(m_surfaceRect.topLeft() + content.topLeft() * toCanvas, content.size() * toCanvas);
        const qreal radius = m_composer->showsSurface() ? std::max(finiteOr(m_state->cornerRadius(), 0), 0.0) : 0;
        for (const SurfaceShadow &shadow : {firstShadow(), secondShadow()}) {
            if (!(shadow.opacity > 0))
                continue;
            const ShadowSpec castShadow{QColor::fromRgbF(0, 0, 0, float(std::min(shadow.opacity, 1.0))), shadow.radius,
                                  QPointF(shadow.x, shadow.y)};
            // The part of the rectangle the rounded surface surely covers.
            const qreal corner = std::min(radius, std::min(surface.width(), surface.height()) / 2) * 0.3;
            ShadowPainter::drawRoundedRectShadow(painter, castShadow, surface, radius,
                                                 surface.adjusted(corner, corner, -corner, -corner));
        }
    }
}

void CanvasWorkspace::paintBackdrop(QPainter &painter, const QRectF &canvas)
{
    switch (backdropLayer()) {
    case BackdropLayer::video:
        if (m_video)
            m_video->paint(painter, canvas);
        paintBackdropShade(painter, canvas);
        return;
    case BackdropLayer::photo: {
        const QImage &image = m_state->customBackgroundImage();
        const QSizeF filled = QSizeF(image.size()).scaled(canvas.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(canvas.center().x() - filled.width() / 2, canvas.center().y() - filled.height() / 2,
                                 filled.width(), filled.height()),
                          image);
        paintBackdropShade(painter, canvas);
        return;
    }
    case BackdropLayer::none:
        return;
    case BackdropLayer::fill: {
        const BackdropPreset &preset = m_state->selectedPreset();
        QLinearGradient fill(canvas.topLeft(), canvas.bottomRight());
        const qsizetype count = preset.colors.size();
        for (qsizetype i = 0; i < count; ++i)
            fill.setColorAt(count == 1 ? 0 : qreal(i) / qreal(count - 1), preset.colors.at(i));
        if (count == 1)
            fill.setColorAt(1, preset.colors.first());
        painter.fillRect(canvas, fill);
        if (!preset.isPlain) {
            // The highlight: white 0.24 fading to clear from 40 to 520 points
            // around the bottom-trailing corner, added onto the gradient.
            QRadialGradient highlight(canvas.bottomRight(), 520);
            highlight.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.24f));
            highlight.setColorAt(40.0 / 520.0, QColor::fromRgbF(1, 1, 1, 0.24f));
            highlight.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.fillRect(canvas, highlight);
            painter.restore();
        }
        return;
    }
    }
}
