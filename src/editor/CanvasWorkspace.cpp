/*
 * Lays out the editor's centre pane and animates its zoom. The constructor routes every
 * editor-state, capture-store and composer change to relayout(), and the "canvasZoom" setting to
 * zoomChanged(), which animates m_displayedZoom towards the new scale; each animation frame also
 * calls relayout(). relayout() places the status label, fits the canvas into the area left, maps
 * it through the zoom about its centre to size the composer, then creates, repaths or drops the
 * video layer. Show and hide events pass visibility on to that video layer, and paintEvent only
 * fills the background.
 */
#include "editor/CanvasWorkspace.h"

#include "canvas/DeviceFramePreview.h"
#include "canvas/ScreenshotComposer.h"
#include "capture/CaptureStore.h"
#include "editor/LoopingVideoBackground.h"
#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "platform/SettingsStore.h"
#include "platform/VideoPlayerPort.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>

#include <cmath>

using namespace WorkspaceGeometry;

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
    // The workspace fill covers the whole pane: nothing under it is drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignCenter);
    // A long line (a failure's reason, a file's path) wraps in a narrow
    // window instead of being cut off.
    m_status->setWordWrap(true);
    QFont font = m_status->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    m_status->setFont(font);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.56f));
    m_status->setPalette(palette);

    // Starts at the stored scale, so the first display does not animate.
    m_displayedZoom = zoomScale();
    m_zoomAnimation.setDuration(zoomAnimationMs);
    m_zoomAnimation.setEasingCurve(QEasingCurve::OutCubic);
    // Every frame lays out again, so the composer's geometry follows the scale drawn now rather
    // than the target.
    connect(&m_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_displayedZoom = value.toReal();
        relayout();
    });
    connect(settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == zoomKey())
            zoomChanged();
    });

    // All of these signals lead to the same full relayout; none updates only part of the pane.
    const auto again = [this] { relayout(); };
    for (auto signal : {&EditorState::selectedPresetChanged, &EditorState::customBackgroundImageChanged,
                        &EditorState::customBackgroundVideoPathChanged, &EditorState::loopingBackgroundsChanged,
                        &EditorState::selectedDeviceFrameChanged, &EditorState::paddingChanged,
                        &EditorState::insetChanged, &EditorState::shadowChanged, &EditorState::cornerRadiusChanged,
                        &EditorState::ratioChanged, &EditorState::alignmentChanged})
        connect(state, signal, this, again);
    connect(store, &CaptureImageSource::currentImageChanged, this, again);
    connect(store, &CaptureStore::statusChanged, this, again);
    connect(m_composer, &ScreenshotComposer::compositionChanged, this, again);
    relayout();
}

CanvasWorkspace::~CanvasWorkspace() = default;

bool CanvasWorkspace::hasActiveBackground() const
{
    return !m_state->customBackgroundImage().isNull() || m_state->customBackgroundVideoPath().has_value()
        || m_state->selectedPreset() != BackdropPreset::none();
}

QString CanvasWorkspace::canvasZoom() const
{
    return m_settings->stringValue(zoomKey(), defaultZoom());
}

qreal CanvasWorkspace::zoomScale() const
{
    return WorkspaceGeometry::zoomScale(canvasZoom());
}

qreal CanvasWorkspace::canvasAspectRatio() const
{
    return m_composer->canvasAspectRatio();
}

BackdropLayer CanvasWorkspace::backdropLayer() const
{
    return WorkspaceGeometry::backdropLayer(m_state->loopingBackgrounds(),
                                            m_state->customBackgroundVideoPath().has_value(),
                                            !m_state->customBackgroundImage().isNull(),
                                            m_state->selectedPreset() == BackdropPreset::none());
}

QRectF CanvasWorkspace::surfaceRect() const
{
    const CompositionLayout &layout = m_composer->composition();
    const qreal w = layout.canvasSize.width();
    // An uncomposed layout, or a width that is zero, negative or NaN, gives an empty rect, so the
    // division below never runs on a zero width.
    if (!layout.composed || !(w > 0))
        return QRectF();
    // Composition units to widget pixels: a 1600-wide composition shown 800 wide gives s = 0.5, so
    // a surface at x 100 lands 50 pixels right of the canvas's left edge.
    const qreal s = m_canvasRect.width() / w;
    const QRectF &r = layout.surfaceRect;
    return QRectF(m_canvasRect.x() + r.x() * s, m_canvasRect.y() + r.y() * s, r.width() * s, r.height() * s);
}

QLabel *CanvasWorkspace::statusLine() const
{
    return m_status->isHidden() ? nullptr : m_status;
}

// Scales about the canvas centre: with centre (400, 300) and zoom 0.5, the point (0, 0) maps to
// (200, 150) and the centre stays put.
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
    // Stopping first means a running animation cannot keep heading towards an earlier target; when
    // the target already equals the drawn scale, nothing restarts.
    m_zoomAnimation.stop();
    if (qFuzzyCompare(target, m_displayedZoom))
        return;
    // Starts from the scale drawn now, so a change in mid-animation carries on smoothly from where
    // the canvas stands.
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
    qreal bottom = height();
    if (!status.isEmpty()) {
        // As wide as the canvas area: a wrapped line keeps the pane's side
        // margins (a pane too narrow for them gives the line all it has).
        const int inset = int(canvasAreaInset);
        // With a 500-wide pane and an inset of 34, the line is 432 wide at x 34; a 60-wide pane
        // (not wider than 68) gives the line all 60 at x 0.
        const int lineWidth = width() > 2 * inset ? width() - 2 * inset : width();
        const int lineHeight = m_status->heightForWidth(lineWidth);
        m_status->setGeometry((width() - lineWidth) / 2, height() - lineHeight, lineWidth, lineHeight);
        // The canvas area then ends statusSpacing above the status line.
        bottom = height() - lineHeight - statusSpacing;
    }
    // Shown once placed (not first sized to its hint).
    m_status->setVisible(!status.isEmpty());
    // Clamped at zero, so a pane smaller than the insets yields an empty area instead of a
    // negative size.
    m_canvasArea = QRectF(canvasAreaInset, canvasAreaInset, std::max(width() - 2 * canvasAreaInset, 0.0),
                          std::max(bottom - 2 * canvasAreaInset, 0.0));

    const QSizeF canvas = fittedCanvasSize(m_canvasArea.size(), canvasAspectRatio());
    m_canvasRect = QRectF(m_canvasArea.center().x() - canvas.width() / 2,
                          m_canvasArea.center().y() - canvas.height() / 2, canvas.width(), canvas.height());

    // The composer gets the zoomed rect, rounded outwards to whole pixels, and is hidden when that
    // rect is empty.
    const QRectF shown = zoomTransform().mapRect(m_canvasRect);
    m_composer->setGeometry(shown.toAlignedRect());
    m_composer->setVisible(!shown.isEmpty());

    updateVideoLayer();
    update();
}

void CanvasWorkspace::updateVideoLayer()
{
    // Any other layer drops an existing player and clears the composer's picture callback; with no
    // player, nothing changes.
    if (backdropLayer() != BackdropLayer::video) {
        if (m_video) {
            m_video.reset();
            m_composer->setBackdropPicture(nullptr);
        }
        return;
    }
    const QString path = *m_state->customBackgroundVideoPath();
    // An existing layer only takes the new path instead of being rebuilt.
    if (m_video) {
        m_video->setPath(path);
        return;
    }
    // Without a factory no video layer is made, and the composer keeps no picture callback.
    if (!m_videoPlayers)
        return;
    m_video = std::make_unique<LoopingVideoBackground>(path, m_videoPlayers(), m_hub);
    // A new layer takes the workspace's visibility now; show and hide events update it afterwards.
    m_video->setEditorVisible(isVisible());
    connect(m_video.get(), &LoopingVideoBackground::frameChanged, m_composer, qOverload<>(&QWidget::update));
    // The callback checks m_video on each call and returns an empty Picture once the layer is
    // gone.
    m_composer->setBackdropPicture([this] { return m_video ? m_video->picture() : Picture(); });
}

void CanvasWorkspace::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_video)
        m_video->setEditorVisible(true);
}

void CanvasWorkspace::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_video)
        m_video->setEditorVisible(false);
}

void CanvasWorkspace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // This fill covers the whole rect, which the opaque-paint attribute set in the constructor
    // relies on.
    painter.fillRect(rect(), colorFromHex(0x161719));
}
