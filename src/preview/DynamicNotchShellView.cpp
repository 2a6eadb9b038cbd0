#include "preview/DynamicNotchShellView.h"

#include "canvas/OverlayPanel.h"
#include "preview/DynamicNotchAnimation.h"
#include "preview/DynamicNotchOverlayGeometry.h"
#include "preview/DynamicNotchShell.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal pillRadius = 4; // half the pill's height

qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

DynamicNotchShellView::DynamicNotchShellView(DynamicNotchPresentationState *state, const QSizeF &expandedSize,
                                             qreal expandedRadius, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_expandedSize(expandedSize)
    , m_expandedRadius(expandedRadius)
    , m_expansionAnimation(new QVariantAnimation(this))
    , m_opacityAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_expansion = state && state->isExpanded() ? 1 : 0;
    m_opacity = state && state->isVisible() ? 1 : 0;
    connect(m_expansionAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setExpansion(value.toReal()); });
    connect(m_opacityAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setShellOpacity(value.toReal()); });
    if (state) {
        connect(state, &DynamicNotchPresentationState::isExpandedChanged, this,
                [this](bool value, DynamicNotchTransition how) { animate(m_expansionAnimation, value, how); });
        connect(state, &DynamicNotchPresentationState::isVisibleChanged, this,
                [this](bool value, DynamicNotchTransition how) { animate(m_opacityAnimation, value, how); });
    }
}

void DynamicNotchShellView::animate(QVariantAnimation *animation, bool value, DynamicNotchTransition transition)
{
    animation->stop();
    const qreal target = value ? 1 : 0;
    const qreal current = animation == m_expansionAnimation ? m_expansion : m_opacity;
    const auto apply = [&](qreal v) {
        if (animation == m_expansionAnimation)
            setExpansion(v);
        else
            setShellOpacity(v);
    };
    if (transition == DynamicNotchTransition::immediate) {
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
    const bool crossedZero = (m_opacity <= 0) != (value <= 0);
    m_opacity = value;
    if (crossedZero)
        updateInputShape();
    update();
    emit shellChanged();
}

QSizeF DynamicNotchShellView::shellSize() const
{
    const QSizeF pill = DynamicNotchOverlayGeometry::hiddenSize;
    return QSizeF(mix(pill.width(), m_expandedSize.width(), m_expansion),
                  mix(pill.height(), m_expandedSize.height(), m_expansion));
}

qreal DynamicNotchShellView::shellRadius() const
{
    return mix(pillRadius, m_expandedRadius, m_expansion);
}

DynamicNotchShape DynamicNotchShellView::shellShape() const
{
    return DynamicNotchShape{shellRadius(), DynamicNotchShape::expandedShoulderDepth * m_expansion};
}

QRectF DynamicNotchShellView::shellRect() const
{
    const QSizeF size = shellSize();
    return QRectF(QPointF(width() / 2.0 - size.width() / 2, 0), size);
}

QPainterPath DynamicNotchShellView::hitShape() const
{
    if (m_opacity <= 0)
        return QPainterPath();
    return shellShape().path(shellRect());
}

void DynamicNotchShellView::followWithInputShape(OverlayPanel *panel)
{
    m_inputPanel = panel;
    updateInputShape();
}

void DynamicNotchShellView::updateInputShape()
{
    if (!m_inputPanel)
        return;
    const QPoint offset = m_inputPanel->isAncestorOf(this) ? mapTo(m_inputPanel, QPoint(0, 0)) : QPoint();
    m_inputPanel->setInputShape(hitShape().translated(offset));
}

void DynamicNotchShellView::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF rect = shellRect();
    DynamicNotchShell::paint(painter, rect, shellShape(), m_expansion, [this, rect](QPainter &p) {
        paintContent(p, rect);
    });
}

void DynamicNotchShellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateInputShape();
}

void DynamicNotchShellView::paintContent(QPainter &, const QRectF &) {}
