#include "editor/DoubleSlider.h"

#include <QKeyEvent>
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

double DoubleSlider::arrowStep() const
{
    const double span = m_maximum - m_minimum;
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    return span >= 50 && span <= 200 ? 1.0 : span / 100;
}

double DoubleSlider::pageStep() const
{
    const double span = m_maximum - m_minimum;
    return span > 0 && std::isfinite(span) ? span / 10 : 0;
}

void DoubleSlider::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QSlider::keyPressEvent(event);
        return;
    }
    // Left is down unless the layout runs right to left (as the slider draws).
    const int leftward = isRightToLeft() != invertedControls() ? 1 : -1;
    const int upward = invertedControls() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        stepBy(leftward, false);
        break;
    case Qt::Key_Right:
        stepBy(-leftward, false);
        break;
    case Qt::Key_Up:
        stepBy(upward, false);
        break;
    case Qt::Key_Down:
        stepBy(-upward, false);
        break;
    case Qt::Key_PageUp:
        stepBy(upward, true);
        break;
    case Qt::Key_PageDown:
        stepBy(-upward, true);
        break;
    default:
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DoubleSlider::stepBy(int count, bool page)
{
    const double arrow = arrowStep();
    if (!(arrow > 0))
        return;
    const double from = std::clamp(value(), m_minimum, m_maximum);
    // Counted in arrow steps from the minimum; a value between two steps
    // goes to the next one in the direction of the move (a tiny remainder,
    // as after adding tenths, counts as none).
    const double at = (from - m_minimum) / arrow;
    const double nearest = std::round(at);
    const double steady = std::abs(at - nearest) < 1e-6 ? nearest : at;
    double steps;
    if (page) {
        // A page is a tenth of the range, made up to whole steps.
        const double target = steady + count * pageStep() / arrow;
        const double whole = std::round(target);
        steps = std::abs(target - whole) < 1e-6 ? whole : (count > 0 ? std::ceil(target) : std::floor(target));
    } else {
        steps = count > 0 ? std::floor(steady) + count : std::ceil(steady) + count;
    }
    double to = m_minimum + steps * arrow;
    to = std::clamp(to, m_minimum, m_maximum);
    if (to == from)
        return;
    setValue(to);
    emit valueMoved(to);
}
