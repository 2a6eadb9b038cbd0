/*
 * Drives a notch shell from a presentation state: the constructor snaps three values (expansion,
 * shell opacity, collapsed-layer opacity) to the state's current flags, and each flag signal
 * restarts the matching animation from its present value and re-aims the collapsed layer. Every
 * animation step goes through a setter that ignores near-equal values and repaints; where the hit
 * area can change, it also pushes the shell path to the followed panel as input shape and outline.
 * Painting goes through DynamicNotchShell: collapsed layer, subclass content, then the
 * transformed, faded expanded layer, whose widgets are rendered by hand until the shell is fully
 * open.
 */
#include "preview/DynamicNotchShellView.h"

#include "canvas/OverlayPanel.h"
#include "canvas/PanelCutout.h"
#include "preview/DynamicNotchAnimation.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchShell.h"

#include "canvas/SymbolIcon.h"

#include <QPainter>
#include <QtMath>
#include <QTransform>
#include <QVariantAnimation>

namespace {

constexpr qreal pillRadius = 4; // half the pill's height

// Unclamped linear blend: t 0 gives from, t 1 gives to.
qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

// The three animations are children of the view, so they end with it.
DynamicNotchShellView::DynamicNotchShellView(DynamicNotchPresentationState *state, const QSizeF &expandedSize,
                                             qreal expandedRadius, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_expandedSize(expandedSize)
    , m_expandedRadius(expandedRadius)
    , m_expansionAnimation(new QVariantAnimation(this))
    , m_opacityAnimation(new QVariantAnimation(this))
    , m_collapsedAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Start at the state's current flags without animating; with no state all three stay 0 and no
    // signal is connected, so the shell is never painted.
    m_expansion = state && state->isExpanded() ? 1 : 0;
    m_opacity = state && state->isVisible() ? 1 : 0;
    m_collapsedOpacity = state && state->isVisible() && !state->isExpanded() ? 1 : 0;
    connect(m_expansionAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setExpansion(value.toReal()); });
    connect(m_opacityAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setShellOpacity(value.toReal()); });
    connect(m_collapsedAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setCollapsedOpacity(value.toReal()); });
    if (state) {
        // The flag handlers animate their own value first, then re-aim the collapsed layer, which
        // reads both flags back from the state, already updated before the signal fires.
        connect(state, &DynamicNotchPresentationState::isExpandedChanged, this,
                [this](bool value, DynamicNotchTransition how) {
                    animate(m_expansionAnimation, value, how);
                    followFlagsWithCollapsedLayer(how);
                });
        connect(state, &DynamicNotchPresentationState::isVisibleChanged, this,
                [this](bool value, DynamicNotchTransition how) {
                    animate(m_opacityAnimation, value, how);
                    followFlagsWithCollapsedLayer(how);
                });
    }
}

// Example: setFlags(true, true, open) from both false. The isVisible signal sees visible and not
// expanded, so it starts a fade to 1; the isExpanded signal then finds the target 0 while the
// opacity is still 0, and stops that fade, so nothing shows.
void DynamicNotchShellView::followFlagsWithCollapsedLayer(DynamicNotchTransition transition)
{
    // One value of its own: flags that change together (pill to body and
    // back) leave it where it is, so it never flashes up mid-way.
    const bool shown = m_state && m_state->isVisible() && !m_state->isExpanded();
    const qreal target = shown ? 1 : 0;
    const bool running = m_collapsedAnimation->state() == QAbstractAnimation::Running;
    // A fade already heading to the target keeps running rather than restarting with a full
    // duration; the 1 + offsets keep qFuzzyCompare usable near 0.
    if (running && qFuzzyCompare(1 + m_collapsedAnimation->endValue().toReal(), 1 + target))
        return;
    // Already there (the flags were written one after the other): stay.
    if (qFuzzyCompare(1 + m_collapsedOpacity, 1 + target)) {
        m_collapsedAnimation->stop();
        return;
    }
    // Only close remains past this point once open is tested below.
    if (transition == DynamicNotchTransition::immediate) {
        m_collapsedAnimation->stop();
        setCollapsedOpacity(target);
        return;
    }
    const DynamicNotchAnimation::Timing &timing = transition == DynamicNotchTransition::open
        ? DynamicNotchAnimation::open()
        : DynamicNotchAnimation::close();
    m_collapsedAnimation->stop();
    m_collapsedAnimation->setEasingCurve(timing.curve);
    m_collapsedAnimation->setDuration(timing.durationMs);
    // Starting from the present value lets a reversal mid-fade continue from where the layer
    // stands.
    m_collapsedAnimation->setStartValue(m_collapsedOpacity);
    m_collapsedAnimation->setEndValue(target);
    m_collapsedAnimation->start();
}

void DynamicNotchShellView::setCollapsedOpacity(qreal value)
{
    // Near-equal steps neither store nor repaint.
    if (qFuzzyCompare(1 + m_collapsedOpacity, 1 + value))
        return;
    m_collapsedOpacity = value;
    update();
}

// Drives one of the two flag animations, stopping it first so a running one cannot overwrite the
// new value.
void DynamicNotchShellView::animate(QVariantAnimation *animation, bool value, DynamicNotchTransition transition)
{
    animation->stop();
    const qreal target = value ? 1 : 0;
    // Any animation other than the expansion one is taken to drive the shell opacity.
    const qreal current = animation == m_expansionAnimation ? m_expansion : m_opacity;
    const auto apply = [&](qreal v) {
        if (animation == m_expansionAnimation)
            setExpansion(v);
        else
            setShellOpacity(v);
    };
    if (transition == DynamicNotchTransition::immediate) {
        // Immediate writes the value at once; the stopped animation sends no further steps.
        apply(target);
        return;
    }
    const DynamicNotchAnimation::Timing &timing = transition == DynamicNotchTransition::open
        ? DynamicNotchAnimation::open()
        : DynamicNotchAnimation::close();
    animation->setEasingCurve(timing.curve);
    animation->setDuration(timing.durationMs);
    animation->setStartValue(current);
    animation->setEndValue(target);
    animation->start();
}

void DynamicNotchShellView::setExpansion(qreal value)
{
    // Size, shape and hit area all follow the expansion, so every real step updates the input
    // shape.
    if (qFuzzyCompare(1 + m_expansion, 1 + value))
        return;
    m_expansion = value;
    updateInputShape();
    update();
    emit shellChanged();
}

void DynamicNotchShellView::setShellOpacity(qreal value)
{
    if (qFuzzyCompare(1 + m_opacity, 1 + value))
        return;
    // hitShape() is empty at opacity 0 or below and the full shell above it, so only a crossing
    // changes it: 0 to 0.1 updates the input shape, 0.1 to 0.5 does not.
    const bool crossedZero = (m_opacity <= 0) != (value <= 0);
    m_opacity = value;
    if (crossedZero)
        updateInputShape();
    update();
    emit shellChanged();
}

void DynamicNotchShellView::setExpandedSize(const QSizeF &size)
{
    if (size == m_expandedSize)
        return;
    m_expandedSize = size;
    updateInputShape();
    update();
    emit shellChanged();
}

QSizeF DynamicNotchShellView::shellSize() const
{
    const QSizeF pill = DynamicNotchOverlayGeometry::hiddenSize;
    // Expansion 0.5 toward 500 × 212 gives 313 × 110.
    return QSizeF(mix(pill.width(), m_expandedSize.width(), m_expansion),
                  mix(pill.height(), m_expandedSize.height(), m_expansion));
}

qreal DynamicNotchShellView::shellRadius() const
{
    return mix(pillRadius, m_expandedRadius, m_expansion);
}

DynamicNotchShape DynamicNotchShellView::shellShape() const
{
    // Depth grows with the expansion, 18 at 0.5, so the body form replaces the rounded rectangle
    // as soon as the expansion leaves 0.
    return DynamicNotchShape{shellRadius(), DynamicNotchShape::expandedShoulderDepth * m_expansion};
}

QRectF DynamicNotchShellView::shellRect() const
{
    const QSizeF size = shellSize();
    // Centred horizontally, top at 0: a 500-wide view at expansion 0 puts the pill at x 187.
    return QRectF(QPointF(width() / 2.0 - size.width() / 2, 0), size);
}

QPainterPath DynamicNotchShellView::hitShape() const
{
    if (m_opacity <= 0)
        return QPainterPath();
    return shellShape().path(shellRect());
}

QMargins DynamicNotchShellView::windowRoom()
{
    // Bottom only: 12 offset + 3 × 20 / 2 + 2 = 44 points, rounded up.
    return QMargins(0, 0, 0, qCeil(DynamicNotchShell::shadowReachBelow()));
}

void DynamicNotchShellView::followWithInputShape(OverlayPanel *panel)
{
    m_inputPanel = panel;
    if (panel) {
        // The outline callback holds the view by QPointer and returns an empty path once the view
        // is gone.
        QPointer<DynamicNotchShellView> self(this);
        panel->setOutline([self, panel] {
            if (!self)
                return QPainterPath();
            // The shape is shifted by the view's place inside the panel when the panel contains
            // it; otherwise it is used unshifted.
            const QPoint offset = panel->isAncestorOf(self) ? self->mapTo(panel, QPoint(0, 0)) : QPoint();
            return self->hitShape().translated(offset);
        });
    }
    // Applied at once, not only on the next shell change.
    updateInputShape();
}

void DynamicNotchShellView::updateInputShape()
{
    if (!m_inputPanel)
        return;
    const QPoint offset = m_inputPanel->isAncestorOf(this) ? mapTo(m_inputPanel, QPoint(0, 0)) : QPoint();
    // The input shape is set before updateOutline() so both reflect the same hitShape().
    m_inputPanel->setInputShape(hitShape().translated(offset));
    m_inputPanel->updateOutline();
}

// Points map as (centre + sx × (x − centre), sy × y − 20 × (1 − e)): at e 0, layer point (centre +
// 100, 50) lands at (centre + 34, −17); at e 0.5 the scales are 0.67 × 0.53 and the lift 10.
QTransform DynamicNotchShellView::expandedLayerTransform() const
{
    // Scaled about the top centre of the open view, 20 points up when closed.
    const qreal e = m_expansion;
    const qreal sx = 0.34 + (1 - 0.34) * e;
    const qreal sy = 0.06 + (1 - 0.06) * e;
    const qreal centre = width() / 2.0;
    QTransform transform;
    transform.translate(centre, -20 * (1 - e));
    transform.scale(sx, sy);
    transform.translate(-centre, 0);
    return transform;
}

void DynamicNotchShellView::paintCollapsedLayer(QPainter &painter, const QRectF &shell) const
{
    // A row spaced 8 apart, centred in the shell's width, hanging from its
    // top: the symbol (13 points), a 46 × 4 capsule and, where asked, a dot.
    const qreal symbolSide = 16;
    // 16 + 8 + 46 = 70 points, or 83 with the 8-point gap and the 5-point dot.
    const qreal rowWidth = symbolSide + 8 + 46 + (m_collapsedDot ? 8 + 5 : 0);
    const qreal rowHeight = symbolSide;
    const qreal e = m_expansion;
    painter.save();
    // Multiplies into the shell opacity the painter already carries.
    painter.setOpacity(painter.opacity() * m_collapsedOpacity);
    painter.translate(shell.center().x(), shell.top());
    // From 1 at expansion 0 down to 0.68 × 0.78 at 1; 0.84 × 0.89 at 0.5.
    painter.scale(1 - (1 - 0.68) * e, 1 - (1 - 0.78) * e);
    const qreal left = -rowWidth / 2;
    // Fetched at the device pixel ratio so the scaled symbol stays sharp.
    const QImage symbol = SymbolIcon::image(QStringLiteral("camera.viewfinder"), int(symbolSide),
                                            QColor::fromRgbF(1, 1, 1, 0.82), devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(left, 0, symbolSide, symbolSide), symbol);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.28));
    // Centred on the 16-point row: top at 8 − 2 = 6.
    const QRectF capsule(left + symbolSide + 8, rowHeight / 2 - 2, 46, 4);
    painter.drawRoundedRect(capsule, 2, 2);
    if (m_collapsedDot) {
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.22));
        painter.drawEllipse(QRectF(capsule.right() + 8, rowHeight / 2 - 2.5, 5, 5));
    }
    painter.restore();
}

void DynamicNotchShellView::paintEvent(QPaintEvent *)
{
    // Fully transparent: nothing, not even shadows, is painted.
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF rect = shellRect();
    // Whatever PanelCutout::shadowsPainted() reports decides whether the shell's two drop shadows
    // are drawn.
    const bool shadows = PanelCutout::shadowsPainted(this);
    DynamicNotchShell::paint(painter, rect, shellShape(), [this, rect](QPainter &p) {
        if (m_hasCollapsedLayer && m_collapsedOpacity > 0)
            paintCollapsedLayer(p, rect);
        paintContent(p, rect);
        // Below 0.001 the expanded layer would be invisible, so it is skipped.
        if (m_expansion <= 0.001)
            return;
        p.save();
        // true combines with the painter's transform instead of replacing it.
        p.setTransform(expandedLayerTransform(), true);
        p.setOpacity(p.opacity() * m_expansion);
        paintExpandedLayer(p);
        // The layer's widgets are hidden until the shell is open: drawn here
        // through the layer's transform meanwhile.
        if (!isFullyOpen()) {
            for (QWidget *widget : expandedLayerWidgets()) {
                if (!widget)
                    continue;
                // A widget's position in view coordinates: a direct child uses pos(); a sibling of
                // the view is shifted back by the view's own position.
                const QPoint at = widget->parentWidget() == this
                    ? widget->pos()
                    : widget->pos() - (parentWidget() == widget->parentWidget() ? pos() : QPoint());
                // Early in the animation a widget may lie wholly outside the
                // shell or shrink below a pixel: Qt would then render it into
                // an empty picture and warn about the painter.
                QRectF visible = p.deviceTransform().mapRect(QRectF(at, widget->size()));
                // The visible part is also limited to the painter's clip bounds, in device
                // coordinates.
                if (p.hasClipping())
                    visible &= p.deviceTransform().mapRect(p.clipBoundingRect());
                if (visible.width() < 1 || visible.height() < 1)
                    continue;
                // DrawChildren alone leaves the widget's window background unpainted.
                widget->render(&p, at, QRegion(), QWidget::DrawChildren);
            }
        }
        p.restore();
    }, shadows);
}

void DynamicNotchShellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // shellRect() is centred on the view's width, so a resize moves the hit area.
    updateInputShape();
}

// Default hooks paint nothing.
void DynamicNotchShellView::paintContent(QPainter &, const QRectF &) {}

void DynamicNotchShellView::paintExpandedLayer(QPainter &) {}
