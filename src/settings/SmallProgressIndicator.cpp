/*
 * Spins a 16 × 16 indeterminate indicator: a looping animation turns an angle from 0 to 360 each
 * second, and each value triggers a repaint that draws a quarter arc over a faint ring. The
 * animation runs only while the widget is shown.
 */
#include "settings/SmallProgressIndicator.h"

#include <QPainter>

SmallProgressIndicator::SmallProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    // A loop count of −1 repeats the animation forever.
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

void SmallProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void SmallProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stopping on hide keeps a hidden indicator from repainting.
    m_turn.stop();
}

void SmallProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 2-point inset keeps the 2-point pen inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.2f);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(ring);
    QColor arc = palette().color(QPalette::WindowText);
    arc.setAlphaF(0.7f);
    QPen pen(arc, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Angles are in sixteenths of a degree; the negated start makes the 90° arc travel clockwise.
    painter.drawArc(ring, int(-m_angle * 16), 90 * 16);
}
