#pragma once

#include <QSlider>

// A continuous horizontal slider over a range of doubles. The model's value
// is shown, never written back: setValue() moves the knob with signals
// blocked (a value outside the range stands at the nearer end while the
// model keeps it), and valueMoved() is emitted only when the user moves the
// slider (drag, click, keys, wheel).
//
// Keys move by steps a user can see, in the value's own terms: an arrow by
// one whole unit where the range is 50 to 200 units wide (a point of
// padding, a percent of size), else by a hundredth of the range, landing on
// a whole step; Page Up and Page Down by a tenth of the range, made up to
// whole steps; Home and End go to the ends. A drag, a click and the wheel
// move over the knob's 1000 positions as before.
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
    // How far one arrow press and one Page Up or Page Down move the value.
    double arrowStep() const;
    double pageStep() const;

signals:
    void valueMoved(double value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static constexpr int steps = 1000;
    // Moves the value `count` arrow steps (negative: down) or, with `page`,
    // that many page steps, and tells as a drag does.
    void stepBy(int count, bool page);
    double valueAt(int position) const;
    int positionOf(double value) const;

    double m_minimum = 0;
    double m_maximum = 1;
    double m_shown = 0;
    bool m_hasShown = false;
};
