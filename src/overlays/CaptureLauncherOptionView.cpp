/*
 * Draws one launcher option as a symbol whose opacity and size follow a selection value between 0
 * and 1. setSelected() animates that value; the constructor's valueChanged handler and the paint
 * code read it, and the header's symbolOpacity() and scale() turn it into the drawn look.
 */
#include "overlays/CaptureLauncherOptionView.h"

#include "canvas/SymbolIcon.h"
#include "overlays/OverlayLook.h"
#include "preview/SmoothAnimation.h"

#include <QPainter>
#include <QVariantAnimation>

CaptureLauncherOptionView::CaptureLauncherOptionView(const QString &symbol, int symbolSize, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_symbolSize(symbolSize),
      m_selectionAnimation(new QVariantAnimation(this))
{
    // Each animation step stores the value and repaints, so painting always reflects the current
    // point of the transition.
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toReal();
        update();
    });
    setFixedSize(38, 38);
    // Never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CaptureLauncherOptionView::setSelected(bool selected, int animationMs)
{
    // Selecting an already selected option does not restart the animation.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    // The setter lets the value be applied directly rather than animated, as when animationMs is
    // 0.
    SmoothAnimation::startOrApply(m_selectionAnimation, m_selection, selected ? 1 : 0, animationMs, [this](qreal value) {
        m_selection = value;
        update();
    });
}

void CaptureLauncherOptionView::setRestingOpacity(qreal opacity)
{
    m_restingOpacity = opacity;
    update();
}

bool CaptureLauncherOptionView::hitButton(const QPoint &pos) const
{
    const QPointF offset = QPointF(pos) - QRectF(rect()).center();
    // Only the 19 pt circle around the centre hits: a point at the corner offset (19, 19) lies
    // about 26.9 pt out and is ignored.
    return offset.x() * offset.x() + offset.y() * offset.y() <= 19.0 * 19.0;
}

void CaptureLauncherOptionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Grows with the selection: a 15 pt symbol is drawn at 16.2 pt when fully selected.
    const qreal side = m_symbolSize * scale();
    // The image is requested at the rounded side but drawn into the exact side, centred on the
    // button.
    const QImage image = SymbolIcon::image(m_symbol, qRound(side), OverlayLook::white(symbolOpacity()),
                                           devicePixelRatioF());
    const QPointF centre = QRectF(rect()).center();
    painter.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), image);
}

void CaptureLauncherOptionView::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Emitted after the base handling so listeners see the button's hover state already updated.
    emit hovered();
}
