#include "canvas/ScreenshotAnnotationCanvas.h"

#include "canvas/CanvasChromePainter.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/ChromeLook.h"
#include "canvas/CropGesture.h"
#include "canvas/DrawGesture.h"
#include "canvas/EditGesture.h"
#include "render/PaintedBounds.h"
#include "render/PointPainting.h"
#include "model/EditorState.h"
#include "render/AnnotationPainter.h"
#include "render/CaptureImageSource.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ScreenshotAnnotationCanvas::ScreenshotAnnotationCanvas(EditorState *state, CaptureImageSource *source,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_source(source)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    connect(m_state, &EditorState::annotationsChanged, this, &ScreenshotAnnotationCanvas::updateChanged);
    connect(m_state, &EditorState::selectedAnnotationIDChanged, this, &ScreenshotAnnotationCanvas::updateChanged);
    connect(m_state, &EditorState::selectedToolChanged, this, &ScreenshotAnnotationCanvas::updateAll);
    // What a drawing drag's preview looks like follows these while it lasts.
    const auto draftChanged = [this] {
        if (!m_gesture)
            return;
        ++m_gestureStep;
        updateChanged();
    };
    for (const auto signal : {&EditorState::annotationTextChanged, &EditorState::pixelationScaleChanged,
                              &EditorState::blurRadiusChanged, &EditorState::magnificationScaleChanged,
                              &EditorState::annotationStrokeChanged, &EditorState::spotlightDimChanged,
                              &EditorState::fillOpacityChanged, &EditorState::textScaleChanged,
                              &EditorState::paddingChanged})
        connect(m_state, signal, this, draftChanged);
    connect(m_source, &CaptureImageSource::currentImageChanged, this, [this] {
        // The layers of the previous capture are dropped at once.
        m_imagery.clear();
        updateAll();
    });
    connect(m_source, &CaptureImageSource::currentImageWithheldChanged, this, [this] {
        m_imagery.clear();
        updateAll();
    });
}

ScreenshotAnnotationCanvas::~ScreenshotAnnotationCanvas() = default;

void ScreenshotAnnotationCanvas::setClipPath(const QPainterPath &path)
{
    m_clipPath = path;
    updateAll();
}

void ScreenshotAnnotationCanvas::setZoom(qreal zoom)
{
    if (!(zoom > 0) || !std::isfinite(zoom) || zoom == m_zoom)
        return;
    m_zoom = zoom;
    updateAll();
}

void ScreenshotAnnotationCanvas::setFilters(const ImageProcessing::Filters &filters)
{
    m_imagery.setFilters(filters);
    updateAll();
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
    updateAll();
}

QPointF ScreenshotAnnotationCanvas::canvasPoint(const QPointF &widgetPoint) const
{
    return CanvasGeometry::canvasPoint(widgetPoint, QSizeF(size()), m_zoom);
}

QRect ScreenshotAnnotationCanvas::widgetBounds(const QRectF &canvasRect) const
{
    if (canvasRect.isEmpty())
        return QRect();
    const QRectF shown = CanvasGeometry::widgetRect(canvasRect, QSizeF(size()), m_zoom);
    // Cached drawings are put down on whole device pixels, up to a pixel and
    // a half from where they lie, and cover two more than their bounds.
    return shown.toAlignedRect().adjusted(-3, -3, 3, 3).intersected(rect());
}

QRect ScreenshotAnnotationCanvas::widgetInside(const QRectF &canvasRect) const
{
    if (canvasRect.isEmpty())
        return QRect();
    const QRectF shown = CanvasGeometry::widgetRect(canvasRect, QSizeF(size()), m_zoom);
    const QRect inside = PointPainting::wholePixelsInside(shown).intersected(rect());
    return inside.isValid() ? inside : QRect();
}

CanvasScene ScreenshotAnnotationCanvas::scene() const
{
    CanvasScene scene;
    scene.frame = CanvasScene::Frame{size(), imageRect(), m_zoom, m_source->currentImage()};
    const QRectF image = scene.frame.imageRect;
    if (image.isEmpty())
        return scene;
    const AnnotationLook look = AnnotationLook::canvasLook();
    const QList<AnnotationElement> &elements = m_state->annotations();
    scene.annotations.reserve(std::size_t(elements.size()));
    for (const AnnotationElement &element : elements) {
        const QRectF painted = PaintedBounds::annotation(element, image.size(), look, m_zoom, this);
        const QRectF steady = PaintedBounds::steady(element, image.size(), look, m_zoom);
        scene.annotations.push_back(CanvasScene::Part{element, widgetBounds(painted.translated(image.topLeft())),
                                                      widgetInside(steady.translated(image.topLeft()))});
    }
    scene.selectedID = m_state->selectedAnnotationID();
    if (const std::optional<AnnotationElement> selected = m_state->annotation(m_state->selectedAnnotationID())) {
        scene.selectedIsSpotlight = selected->tool == AnnotationTool::spotlight;
        scene.selectionRect = CanvasGeometry::interactionRect(*selected, image);
        scene.selectionBounds = widgetBounds(PaintedBounds::selection(scene.selectionRect));
        scene.selectionHollow = widgetInside(PaintedBounds::selectionHollow(scene.selectionRect));
    }
    if (m_gesture) {
        scene.gestureStep = m_gestureStep;
        scene.gestureBounds = widgetBounds(m_gesture->paintBounds(image, m_zoom, this));
    }
    return scene;
}

namespace {

// A drag's damage is where the element was and is, mostly overlapping: its
// bounding rectangle paints little more and clips far faster than the
// region's many pieces. Pieces far apart stay apart.
QRegion simplified(const QRegion &region)
{
    const QRect bounds = region.boundingRect();
    qint64 area = 0;
    for (const QRect &r : region)
        area += qint64(r.width()) * r.height();
    return area * 3 >= qint64(bounds.width()) * bounds.height() * 2 ? QRegion(bounds) : region;
}

} // namespace

bool ScreenshotAnnotationCanvas::insideClip(const QRect &area) const
{
    // The clip's antialiased edge must not be repainted alone: the raster
    // engine takes the clip's coverage within a repainted rectangle for a
    // plain rectangle when the edge runs straight across it, and would put
    // the edge pixels down fully covered. Areas within a pixel of the edge
    // repaint everything (where the clip's rounded corners keep it exact).
    return m_clipPath.contains(QRectF(area).adjusted(-1.5, -1.5, 1.5, 1.5));
}

void ScreenshotAnnotationCanvas::updateChanged()
{
    CanvasScene now = scene();
    const std::optional<QRegion> damage = m_shown ? CanvasScene::damage(*m_shown, now) : std::nullopt;
    m_shown = std::move(now);
    if (!damage || (!damage->isEmpty() && !m_clipPath.isEmpty() && !insideClip(damage->boundingRect())))
        update();
    else if (!damage->isEmpty())
        update(simplified(*damage));
}

void ScreenshotAnnotationCanvas::updateAll()
{
    m_shown = scene();
    update();
}

void ScreenshotAnnotationCanvas::paintEvent(QPaintEvent *event)
{
    const QRegion region = event->region();
    const bool whole = (QRegion(rect()) - region).isEmpty();
    CanvasScene now = scene();
    // A partial repaint is only right when it covers everything that changed
    // since the scene shown; should anything have changed unannounced, the
    // next repaint covers the whole widget.
    if (!whole) {
        const std::optional<QRegion> missed = m_shown ? CanvasScene::damage(*m_shown, now) : std::nullopt;
        if (!missed || !missed->isEmpty())
            update();
    }
    m_shown = now;

    const Picture capture = m_source->currentImage();
    if (capture.isNull())
        return;
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    const auto reaches = [&](const QRect &bounds) { return whole || region.intersects(bounds); };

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
    // A capture not (yet) checked for sensitive text is not shown, nor
    // anything drawn from its pixels: a placeholder says why.
    const QString withheld = m_source->withheldText();
    if (!withheld.isEmpty()) {
        paintWithheld(painter, image, withheld);
        return;
    }

    // Layers are kept at the size the capture has on screen, in device
    // pixels: the zoom times the screen's scale (1.5 device pixels per point
    // on a screen at 1.5).
    m_imagery.setCapture(capture, image.size(), m_zoom * PointPainting::windowToDevicePixels(painter).m11());
    const AnnotationLook look = AnnotationLook::canvasLook();
    painter.save();
    painter.translate(image.topLeft());
    const QSizeF space = image.size();
    const QRectF full(QPointF(0, 0), space);
    // The painter keeps every pixel outside the region as it is; the
    // capture is put down under each of the region's rectangles (a resized
    // patch's region is a frame around its unchanged inside).
    if (whole) {
        m_imagery.drawCapture(painter, full);
    } else {
        const QTransform toSpace = painter.worldTransform().inverted();
        for (const QRect &piece : region)
            m_imagery.drawCapture(painter, toSpace.mapRect(QRectF(piece)).intersected(full));
    }
    const QList<AnnotationElement> &elements = m_state->annotations();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (reaches(now.annotations[std::size_t(i)].bounds))
            AnnotationPainter::draw(painter, elements[i], space, look, m_imagery);
    }
    painter.restore();

    if (reaches(now.selectionBounds))
        paintSelection(painter, image);
    if (m_gesture && reaches(now.gestureBounds))
        m_gesture->paint(painter, image, m_imagery);
}

ScreenshotAnnotationCanvas::WithheldLayout ScreenshotAnnotationCanvas::withheldLayout(const QRectF &imageRect,
                                                                                      const QRectF &area,
                                                                                      const QString &text,
                                                                                      const QFont &base)
{
    constexpr int smallest = 11;
    const auto fontOf = [&base](int pixels) {
        QFont font = base;
        font.setPixelSize(pixels);
        font.setWeight(QFont::DemiBold);
        return font;
    };
    const auto needed = [&text](const QFont &font, qreal width) {
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignCenter | Qt::TextWordWrap, text);
    };
    const qreal margin = std::min(imageRect.width(), imageRect.height()) / 12;
    const QRectF inside = imageRect.adjusted(margin, margin, -margin, -margin);
    for (int pixels = std::clamp(int(imageRect.height() / 14), smallest, 18); pixels >= smallest; --pixels) {
        const QFont font = fontOf(pixels);
        const QRectF words = needed(font, inside.width());
        if (inside.isValid() && words.width() <= inside.width() && words.height() <= inside.height())
            return WithheldLayout{imageRect, inside, font};
    }
    // A small capture: the words keep a readable size, and the plate grows
    // around them as far as the canvas lets it.
    const QFont font = fontOf(smallest);
    constexpr qreal padding = 12;
    const qreal width = std::min(std::max(inside.width(), 320.0), area.width() - 2 * padding);
    const QRectF words = needed(font, width);
    QRectF box(0, 0, width, std::min(words.height(), area.height() - 2 * padding));
    box.moveCenter(imageRect.center());
    const QRectF inner = area.adjusted(padding, padding, -padding, -padding);
    box.moveLeft(std::clamp(box.left(), inner.left(), std::max(inner.left(), inner.right() - box.width())));
    box.moveTop(std::clamp(box.top(), inner.top(), std::max(inner.top(), inner.bottom() - box.height())));
    const QRectF plate = imageRect.united(box.adjusted(-padding, -padding, padding, padding)).intersected(area);
    return WithheldLayout{plate, box, font};
}

void ScreenshotAnnotationCanvas::paintWithheld(QPainter &painter, const QRectF &imageRect, const QString &text)
{
    // The canvas in the painter's (zoomed) coordinates.
    const QRectF area = painter.worldTransform().inverted().mapRect(QRectF(rect()));
    const WithheldLayout layout = withheldLayout(imageRect, area, text, painter.font());
    QPainterPath plate;
    const qreal radius = layout.plate == imageRect ? 0 : 12;
    plate.addRoundedRect(layout.plate, radius, radius);
    painter.fillRect(imageRect, QColor(0x26, 0x28, 0x2D));
    painter.fillPath(plate, QColor(0x26, 0x28, 0x2D));
    painter.setFont(layout.font);
    painter.setPen(ChromeLook::white(0.72));
    painter.drawText(layout.text, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void ScreenshotAnnotationCanvas::paintSelection(QPainter &painter, const QRectF &imageRect)
{
    const std::optional<AnnotationElement> selected = m_state->annotation(m_state->selectedAnnotationID());
    if (!selected)
        return;
    const QRectF rect = CanvasGeometry::interactionRect(*selected, imageRect);
    // The outline is drawn where it lies: its shadow is worked out along its
    // length only, which costs less than putting down a kept picture of its
    // whole area, and a resize gives it a new size at every step. The
    // handles are drawn once and put down; their shadows reach about 14
    // points, 4 more below.
    CanvasChromePainter::drawSelectionOutline(painter, rect);
    const QMarginsF reach(PaintedBounds::kOutlineReach, PaintedBounds::kOutlineReach, PaintedBounds::kOutlineReach,
                          PaintedBounds::kOutlineReachBelow);
    for (AnnotationResizeHandle handle : allCases<AnnotationResizeHandle>()) {
        const QPointF centre = CanvasGeometry::handlePosition(rect, handle);
        const QRectF dot(centre.x() - 7, centre.y() - 7, 14, 14);
        m_imagery.drawCached(painter, QByteArrayLiteral("handle"), dot + reach,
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
    const QList<AnnotationElement> drawn = m_state->annotations();
    m_source->cropCurrentImage(unitRect);
    // The annotations belong to the capture they were drawn on: they go
    // when the capture was cropped, and stay when the crop failed. What
    // covered the capture's sensitive text keeps covering it on the crop.
    if (!m_source->currentImage().isSameObject(before)) {
        m_state->clearAnnotations();
        m_state->setAnnotations(m_source->annotationsKeptThroughCrop(drawn));
    }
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
    ++m_gestureStep;
    updateChanged();
}

void ScreenshotAnnotationCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_gesture)
        return;
    m_gesture->change(canvasPoint(event->position()), imageRect());
    ++m_gestureStep;
    updateChanged();
}

void ScreenshotAnnotationCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_gesture)
        return;
    // The gesture is taken out first: what it commits may repaint the canvas.
    std::unique_ptr<CanvasGesture> gesture = std::move(m_gesture);
    gesture->end(canvasPoint(event->position()), imageRect());
    ++m_gestureStep;
    updateChanged();
}
