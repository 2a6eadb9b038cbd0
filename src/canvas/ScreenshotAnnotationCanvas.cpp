#include "canvas/ScreenshotAnnotationCanvas.h"

#include "canvas/CanvasChromePainter.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CropGesture.h"
#include "canvas/DrawGesture.h"
#include "canvas/EditGesture.h"
#include "model/EditorState.h"
#include "render/AnnotationPainter.h"
#include "render/CaptureImageSource.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ScreenshotAnnotationCanvas::ScreenshotAnnotationCanvas(EditorState *state, CaptureImageSource *source,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_source(source)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    const auto repaint = [this] { update(); };
    connect(m_state, &EditorState::annotationsChanged, this, repaint);
    connect(m_state, &EditorState::selectedAnnotationIDChanged, this, repaint);
    connect(m_state, &EditorState::selectedToolChanged, this, repaint);
    connect(m_source, &CaptureImageSource::currentImageChanged, this, [this] {
        // The layers of the previous capture are dropped at once.
        m_imagery.clear();
        update();
    });
}

ScreenshotAnnotationCanvas::~ScreenshotAnnotationCanvas() = default;

void ScreenshotAnnotationCanvas::setClipPath(const QPainterPath &path)
{
    m_clipPath = path;
    update();
}

void ScreenshotAnnotationCanvas::setZoom(qreal zoom)
{
    if (!(zoom > 0) || !std::isfinite(zoom) || zoom == m_zoom)
        return;
    m_zoom = zoom;
    update();
}

void ScreenshotAnnotationCanvas::setFilters(const ImageProcessing::Filters &filters)
{
    m_imagery.setFilters(filters);
    update();
}

QRectF ScreenshotAnnotationCanvas::imageRect() const
{
    const Picture capture = m_source->currentImage();
    if (capture.isNull())
        return QRectF();
    if (m_placement && m_placement->isValid())
        return *m_placement;
    return CanvasGeometry::fittedRect(capture.size(), QSizeF(size()));
}

void ScreenshotAnnotationCanvas::setImagePlacement(const std::optional<QRectF> &rect)
{
    if (m_placement == rect)
        return;
    m_placement = rect;
    update();
}

QPointF ScreenshotAnnotationCanvas::canvasPoint(const QPointF &widgetPoint) const
{
    return CanvasGeometry::canvasPoint(widgetPoint, QSizeF(size()), m_zoom);
}

void ScreenshotAnnotationCanvas::paintEvent(QPaintEvent *)
{
    const Picture capture = m_source->currentImage();
    if (capture.isNull())
        return;
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (!m_clipPath.isEmpty())
        painter.setClipPath(m_clipPath);
    if (m_zoom != 1) {
        const QPointF centre(width() / 2.0, height() / 2.0);
        painter.translate(centre);
        painter.scale(m_zoom, m_zoom);
        painter.translate(-centre);
    }

    // Layers are kept at the size the capture has on screen (device scale =
    // the zoom; X11 screens draw widgets at one pixel per point).
    m_imagery.setCapture(capture, image.size(), m_zoom);
    const AnnotationLook look = AnnotationLook::canvasLook();
    painter.save();
    painter.translate(image.topLeft());
    const QSizeF space = image.size();
    m_imagery.drawCapture(painter, QRectF(QPointF(0, 0), space));
    for (const AnnotationElement &element : m_state->annotations())
        AnnotationPainter::draw(painter, element, space, look, m_imagery);
    painter.restore();

    paintSelection(painter, image);
    if (m_gesture)
        m_gesture->paint(painter, image, m_imagery);
}

void ScreenshotAnnotationCanvas::paintSelection(QPainter &painter, const QRectF &imageRect)
{
    const std::optional<AnnotationElement> selected = m_state->annotation(m_state->selectedAnnotationID());
    if (!selected)
        return;
    const QRectF rect = CanvasGeometry::interactionRect(*selected, imageRect);
    // Outline and handles are drawn once per size and put down while the
    // element moves; their shadows reach about 14 points, 4 more below.
    const QRectF reach(-16, -16, 32, 36);
    const QRectF outlineBounds = rect.adjusted(reach.left(), reach.top(), reach.right(), reach.bottom());
    m_imagery.drawCached(painter,
                         QByteArray("outline/") + QByteArray::number(rect.width(), 'g', 17) + '/'
                             + QByteArray::number(rect.height(), 'g', 17),
                         outlineBounds, [&](QPainter &q) { CanvasChromePainter::drawSelectionOutline(q, rect); });
    for (AnnotationResizeHandle handle : allCases<AnnotationResizeHandle>()) {
        const QPointF centre = CanvasGeometry::handlePosition(rect, handle);
        const QRectF dot(centre.x() - 7, centre.y() - 7, 14, 14);
        m_imagery.drawCached(painter, QByteArrayLiteral("handle"),
                             dot.adjusted(reach.left(), reach.top(), reach.right(), reach.bottom()),
                             [&](QPainter &q) { CanvasChromePainter::drawHandle(q, centre); });
    }
}

std::unique_ptr<CanvasGesture> ScreenshotAnnotationCanvas::gestureAt(const QPointF &point, const QRectF &imageRect)
{
    const auto targetOf = [](const AnnotationElement &element) {
        return element.tool == AnnotationTool::magnify ? AnnotationRectTarget::popout : AnnotationRectTarget::primary;
    };
    // 1. The selected element's handles, the last drawn in front.
    if (const std::optional<AnnotationElement> selected = m_state->annotation(m_state->selectedAnnotationID())) {
        const QRectF rect = CanvasGeometry::interactionRect(*selected, imageRect);
        const QList<AnnotationResizeHandle> handles = allCases<AnnotationResizeHandle>();
        for (auto it = handles.crbegin(); it != handles.crend(); ++it) {
            const QPointF centre = CanvasGeometry::handlePosition(rect, *it);
            if (std::hypot(point.x() - centre.x(), point.y() - centre.y()) <= CanvasGeometry::kHandleReach)
                return std::make_unique<EditGesture>(m_state, selected->id, targetOf(*selected), *it, point);
        }
    }
    // 2. The hit areas, front-most (latest in the list) first.
    const QList<AnnotationElement> &elements = m_state->annotations();
    for (auto it = elements.crbegin(); it != elements.crend(); ++it) {
        if (CanvasGeometry::hitArea(*it, imageRect).contains(point))
            return std::make_unique<EditGesture>(m_state, it->id, targetOf(*it), std::nullopt, point);
    }
    // 3. A drawing drag with the selected tool.
    auto cropAction = [this](const QRectF &unit) { crop(unit); };
    if (m_state->selectedTool() == AnnotationTool::crop)
        return std::make_unique<CropGesture>(m_state, point, cropAction);
    return std::make_unique<DrawGesture>(m_state, point, cropAction);
}

void ScreenshotAnnotationCanvas::crop(const QRectF &unitRect)
{
    const Picture before = m_source->currentImage();
    m_source->cropCurrentImage(unitRect);
    // The annotations belong to the capture they were drawn on: they go
    // when the capture was cropped, and stay when the crop failed.
    if (!m_source->currentImage().isSameObject(before))
        m_state->clearAnnotations();
}

void ScreenshotAnnotationCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_gesture) {
        event->ignore();
        return;
    }
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    const QPointF point = canvasPoint(event->position());
    m_gesture = gestureAt(point, image);
    m_gesture->change(point, image);
    update();
}

void ScreenshotAnnotationCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_gesture)
        return;
    m_gesture->change(canvasPoint(event->position()), imageRect());
    update();
}

void ScreenshotAnnotationCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_gesture)
        return;
    // The gesture is taken out first: what it commits may repaint the canvas.
    std::unique_ptr<CanvasGesture> gesture = std::move(m_gesture);
    gesture->end(canvasPoint(event->position()), imageRect());
    update();
}
