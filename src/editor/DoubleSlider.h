#pragma once

#include <QSlider>

// A continuous horizontal slider over a range of doubles. The model's value
// is shown, never written back: setValue() moves the knob with signals
// blocked (a value outside the range stands at the nearer end while the
// model keeps it), and valueMoved() is emitted only when the user moves the
// slider (drag, click, keys, wheel).
class DoubleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit DoubleSlider(QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // Shows value (the knob only; nothing is emitted).
    void setValue(double value);
    // The value the knob stands for: the value last shown while the knob
    // still stands where that value put it (a stored 150 reads 150, not the
    // nearest of the knob's steps), else the value of the knob's step.
    double value() const;

signals:
    void valueMoved(double value);

private:
    static constexpr int steps = 1000;
    double valueAt(int position) const;
    int positionOf(double value) const;

    double m_minimum = 0;
    double m_maximum = 1;
    double m_shown = 0;
    bool m_hasShown = false;
};
