#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace testsupport {

// The longest the main thread went without turning while the object lived:
// a 5 ms timer on it notes every wait between two of its turns.
class MainThreadWait : public QObject
{
public:
    MainThreadWait()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longestMs = std::max(m_longestMs, m_clock.restart());
        });
        m_timer.start(5);
    }
    // A wait still under way counts too: a stall that has not ended yet is
    // as long as it has lasted.
    qint64 longestMs() const { return std::max(m_longestMs, m_clock.elapsed()); }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_longestMs = 0;
};

} // namespace testsupport
