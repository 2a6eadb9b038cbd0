#include "canvas/PanelDecoration.h"

#include "canvas/BackdropBlur.h"
#include "canvas/ChromeLook.h"
#include "canvas/PanelCutout.h"
#include "canvas/PanelShape.h"
#include "canvas/SoftDepth.h"
#include "render/PaintBands.h"
#include "render/PointPainting.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QThreadPool>
#include <QWheelEvent>
#include <QWindow>

#include <atomic>
#include <functional>

namespace {

// Whether the window of `widget` is still on its way to the screen: made,
// not yet shown by the window system.
bool beforeExposure(const QWidget *widget)
{
    const QWindow *window = widget->window()->windowHandle();
    return window && !window->isExposed();
}

// Whether the shadows of a panel at `panel` (in `parent`'s coordinates) are
// painted: never in a window cut to its outline; in a window with a clear
// background (a floating panel's) only where they fit in it whole. Cut off
// at the window's edge they would end in a straight line there, a grey
// square around the rounded panel over whatever lies behind, so the panel
// goes without them, as it does in a window cut to its outline.
bool shadowsShown(const QWidget *parent, const QRect &panel)
{
    if (!PanelCutout::shadowsPainted(parent))
        return false;
    const QWidget *window = parent->window();
    if (!window->testAttribute(Qt::WA_TranslucentBackground))
        return true;
    const QRectF inWindow(QRectF(parent->mapTo(window, panel.topLeft()), QSizeF(panel.size())));
    return QRectF(window->rect()).contains(inWindow + SoftDepth::shadowReach());
}

// The material in the panel shape, antialiased.
void fillMaterial(QPainter &painter, const QSize &size, qreal radius, const QColor &material)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(PanelShape::path(QRectF(QPointF(0, 0), QSizeF(size)), radius), material);
}

// The material on a transparent picture of the panel's size. Drawn over what
// lies below at whole pixels, it gives the pixels that filling the shape
// there gives: both blend the colour scaled by the same coverage over the
// same pixels.
QImage materialPicture(const QSize &size, qreal radius, const QColor &material)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    fillMaterial(painter, size, radius, material);
    return picture;
}

// Paints the shadows (and the outer half of the outer rim) of every
// decorated child of one widget, after that widget's own painting and before
// its children's. One per parent, so that
// siblings do not take the parent's paint event from each other.
class ShadowCarrier : public QObject
{
public:
    explicit ShadowCarrier(QWidget *parent)
        : QObject(parent)
        , m_parent(parent)
    {
        setObjectName(QStringLiteral("velmorax-shadow-carrier"));
        parent->installEventFilter(this);
    }

    static ShadowCarrier *of(QWidget *parent)
    {
        for (QObject *child : parent->children()) {
            if (auto *carrier = dynamic_cast<ShadowCarrier *>(child))
                return carrier;
        }
        return new ShadowCarrier(parent);
    }

    void add(QWidget *widget, const std::function<qreal()> &radius)
    {
        m_panels.append({widget, radius});
        m_parent->update();
    }

    // While the window is still on its way to the screen, the pieces of the
    // panel's shadows are made on a worker thread, so that the window's first
    // paint finds them made instead of making them one by one itself.
    void prepare(QWidget *widget, qreal radius)
    {
        if (!beforeExposure(m_parent) || !widget->isVisible() || widget->parentWidget() != m_parent
            || !shadowsShown(m_parent, widget->geometry()))
            return;
        const QRectF panel(widget->geometry());
        const QRect area = m_parent->rect();
        // The parent's painter goes to device pixels at its window's scale,
        // from where the parent begins in its window.
        const qreal ratio = m_parent->devicePixelRatioF();
        const QTransform toDevice = PointPainting::windowToDevicePixels(
            ratio, QPointF(m_parent->mapTo(m_parent->window(), QPoint(0, 0))) * ratio);
        // Queued behind Qt's own work on the pool: the main thread waits for
        // the parts of a fill Qt splits over it.
        QThreadPool::globalInstance()->start(
            [panel, radius, area, toDevice] { SoftDepth::prepareShadows(panel, radius, area, toDevice); }, -1);
    }

    void remove(QWidget *widget)
    {
        m_panels.removeIf([&](const Entry &e) { return e.widget == widget || !e.widget; });
        m_parent->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_parent || event->type() != QEvent::Paint)
            return false;
        // The parent paints first; the shadows go on top of its painting and
        // under its children, which paint afterwards.
        static_cast<QObject *>(m_parent)->event(event);
        QPainter painter(m_parent);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const Entry &e : std::as_const(m_panels)) {
            if (!e.widget || !e.widget->isVisible() || e.widget->parentWidget() != m_parent)
                continue;
            const QRect geometry = e.widget->geometry();
            if (shadowsShown(m_parent, geometry))
                SoftDepth::paintShadows(painter, QRectF(geometry), e.radius());
            // The outer half of the outer rim lies outside the widget, where
            // only the parent can paint it (the inner rim lies inside).
            painter.save();
            painter.setClipRegion(QRegion(geometry.adjusted(-2, -2, 2, 2)).subtracted(QRegion(geometry)));
            SoftDepth::paintOuterRim(painter, QRectF(geometry), e.radius());
            painter.restore();
        }
        return true;
    }

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        std::function<qreal()> radius;
    };
    QWidget *m_parent;
    QList<Entry> m_panels;
};

} // namespace

struct PanelDecoration::PreparedMaterial
{
    QSize size;
    qreal radius = 0;
    QColor material;
    QImage picture;
    std::atomic<bool> ready = false;
};

PanelDecoration::PanelDecoration(QWidget *widget, Kind kind, qreal radius, bool interactive)
    : QObject(widget)
    , m_widget(widget)
    , m_kind(kind)
    , m_radius(radius)
    , m_interactive(interactive)
    , m_material(ChromeLook::panelMaterial())
{
    widget->installEventFilter(this);
    watchParent();
    widget->update();
}

PanelDecoration::~PanelDecoration()
{
    if (m_parent && m_widget)
        ShadowCarrier::of(m_parent)->remove(m_widget);
}

void PanelDecoration::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    if (m_widget)
        m_widget->update();
    if (m_parent)
        m_parent->update();
}

void PanelDecoration::setMaterial(const QColor &material)
{
    if (material == m_material)
        return;
    m_material = material;
    if (m_widget)
        m_widget->update();
}

void PanelDecoration::setBlursBackdrop(bool blurs)
{
    if (blurs == blursBackdrop())
        return;
    m_backdrop = blurs ? std::make_unique<BackdropBlur>(ChromeLook::materialBlurSigma) : nullptr;
    if (m_widget)
        m_widget->update();
}

QPainterPath PanelDecoration::shape() const
{
    return m_widget ? PanelShape::path(QRectF(m_widget->rect()), m_radius) : QPainterPath();
}

bool PanelDecoration::hits(const QPointF &position) const
{
    return m_widget && PanelShape::contains(QRectF(m_widget->rect()), m_radius, position);
}

void PanelDecoration::watchParent()
{
    QWidget *parent = m_widget && !m_widget->isWindow() ? m_widget->parentWidget() : nullptr;
    if (parent == m_parent || !drawsDepth())
        return;
    if (m_parent)
        ShadowCarrier::of(m_parent)->remove(m_widget);
    m_parent = parent;
    if (m_parent)
        ShadowCarrier::of(m_parent)->add(m_widget, [this] { return m_radius; });
}

bool PanelDecoration::floatsOverOtherWindows() const
{
    const QWidget *window = m_widget ? m_widget->window() : nullptr;
    return window && window->testAttribute(Qt::WA_TranslucentBackground);
}

QColor PanelDecoration::surfaceMaterial() const
{
    QColor material = m_material;
    if (floatsOverOtherWindows())
        material.setAlphaF(1);
    return material;
}

void PanelDecoration::prepareMaterial()
{
    // Filling a large shape makes Qt split the fill over its thread pool and
    // wait for it; the first paint of a window that is still on its way to
    // the screen draws a picture made on a worker thread meanwhile instead.
    if (m_kind != Kind::glassPanel || !m_widget || !m_widget->isVisible() || !beforeExposure(m_widget))
        return;
    auto prepared = std::make_shared<PreparedMaterial>();
    prepared->size = m_widget->size();
    prepared->radius = m_radius;
    prepared->material = surfaceMaterial();
    m_preparedMaterial = prepared;
    QThreadPool::globalInstance()->start(
        [prepared] {
            prepared->picture = materialPicture(prepared->size, prepared->radius, prepared->material);
            prepared->ready.store(true, std::memory_order_release);
        },
        -1);
}

void PanelDecoration::paintMaterial(const QRegion &region)
{
    QPainter painter(m_widget);
    QColor material = surfaceMaterial();
    // The backdrop goes first, read from what lies under the widget before
    // anything of the widget is drawn over it; without it the material
    // would show that sharply, and is made opaque instead.
    if (m_backdrop && material.alpha() < 255
        && m_backdrop->paint(painter, *m_widget, region, shape()) != BackdropBlur::Result::drawn)
        material.setAlphaF(1);
    // A prepared picture serves one paint; later ones fill the shape.
    const std::shared_ptr<PreparedMaterial> prepared = std::exchange(m_preparedMaterial, nullptr);
    if (prepared && prepared->ready.load(std::memory_order_acquire) && !prepared->picture.isNull()
        && prepared->size == m_widget->size() && prepared->radius == m_radius && prepared->material == material
        && PaintBands::movesByWholePixels(painter))
        painter.drawImage(QPoint(0, 0), prepared->picture);
    else
        fillMaterial(painter, m_widget->size(), m_radius, material);
}

bool PanelDecoration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;

    switch (event->type()) {
    case QEvent::ParentChange:
        watchParent();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_parent && drawsDepth()) {
            m_parent->update();
            if (event->type() != QEvent::Hide)
                ShadowCarrier::of(m_parent)->prepare(m_widget, m_radius);
        }
        if (event->type() != QEvent::Hide)
            prepareMaterial();
        break;
    case QEvent::Paint:
        if (!drawsDepth())
            break;
        {
            const QRectF panel(m_widget->rect());
            if (m_kind == Kind::glassPanel)
                paintMaterial(static_cast<QPaintEvent *>(event)->region());
            static_cast<QObject *>(m_widget.data())->event(event);
            QPainter painter(m_widget);
            SoftDepth::paintRims(painter, panel, m_radius);
        }
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press in a cut corner is not the widget's, nor the drag after it;
        // a drag that began inside keeps going wherever the pointer goes.
        m_pressRefused = hasHitShape() && !hits(static_cast<QMouseEvent *>(event)->position());
        return m_pressRefused;
    case QEvent::MouseButtonRelease:
        if (m_pressRefused) {
            m_pressRefused = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
            return true;
        }
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressRefused || (mouse->buttons() == Qt::NoButton && hasHitShape() && !hits(mouse->position())))
            return true;
        break;
    }
    case QEvent::Wheel:
        if (hasHitShape() && !hits(static_cast<QWheelEvent *>(event)->position()))
            return true;
        break;
    default:
        break;
    }
    return false;
}

PanelDecoration *softDepth(QWidget *widget, qreal radius)
{
    return new PanelDecoration(widget, PanelDecoration::Kind::softDepth, radius);
}

PanelDecoration *glassPanel(QWidget *widget, qreal radius, bool interactive)
{
    return new PanelDecoration(widget, PanelDecoration::Kind::glassPanel, radius, interactive);
}

PanelDecoration *clearNativeGlass(QWidget *widget, qreal radius, bool interactive)
{
    return new PanelDecoration(widget, PanelDecoration::Kind::clearNativeGlass, radius, interactive);
}
