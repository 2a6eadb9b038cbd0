#include "editor/DoubleSlider.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

DoubleSlider::DoubleSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    QSlider::setRange(0, steps);
    connect(this, &QSlider::actionTriggered, this, [this](int) {
        // sliderPosition is where the action will leave the knob.
        emit valueMoved(valueAt(sliderPosition()));
    });
}

void DoubleSlider::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void DoubleSlider::setValue(double value)
{
    const QSignalBlocker blocker(this);
    m_shown = value;
    m_hasShown = true;
    QSlider::setValue(positionOf(value));
}

double DoubleSlider::value() const
{
    const int position = QSlider::value();
    if (m_hasShown && std::isfinite(m_shown) && position == positionOf(m_shown))
        return std::clamp(m_shown, m_minimum, std::max(m_minimum, m_maximum));
    return valueAt(position);
}

double DoubleSlider::valueAt(int position) const
{
    return m_minimum + (m_maximum - m_minimum) * position / steps;
}

int DoubleSlider::positionOf(double value) const
{
    const double span = m_maximum - m_minimum;
    if (!std::isfinite(value) || !(span > 0))
        return value > m_minimum ? steps : 0;
    const double fraction = std::clamp((value - m_minimum) / span, 0.0, 1.0);
    return int(std::lround(fraction * steps));
}
