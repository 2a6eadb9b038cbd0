#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

// Ends a transfer that has slowed to a trickle. An idle time-out never fires
// for a server that sends a byte now and then; this counts the bytes that
// arrive in each window of time, from the first byte on, and a window that
// brought some bytes but fewer than the floor announces tooSlow() (once).
// A window without any byte is left to the transfer's idle time-out, which
// ends a connection that went quiet (its owner says so in its own words);
// give the window the idle time-out's length so that nothing slips between
// them.
// Lives on the thread of the transfer it watches.
class RateFloor : public QObject
{
    Q_OBJECT

public:
    // A floor of 0 bytes, or an empty window, never trips.
    RateFloor(qint64 minimumBytes, std::chrono::milliseconds window, QObject *parent = nullptr);

    // Counts bytes that arrived; the first call starts the first window.
    void add(qint64 bytes);
    // Stops counting for good.
    void stop();

    qint64 minimumBytes() const { return m_minimumBytes; }
    std::chrono::milliseconds window() const { return m_window; }

    // "60 KB arrived in 60 seconds" style words for the reasons that cite a
    // floor: bytes as "512 bytes", "64 KB" or "192 MB" (units of 1024),
    // times as "1 second" or "30 seconds".
    static QString sizeText(qint64 bytes);
    static QString durationText(std::chrono::milliseconds duration);

signals:
    void tooSlow();

private:
    void windowEnded();

    qint64 m_minimumBytes;
    std::chrono::milliseconds m_window;
    QTimer m_timer;
    qint64 m_inWindow = 0;
    bool m_stopped = false;
};
