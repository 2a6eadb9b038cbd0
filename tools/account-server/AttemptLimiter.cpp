/*
 * Attempt times per key are kept oldest first and trimmed to the window on each call, and keys
 * gone idle are swept at most once per window.
 */
#include "AttemptLimiter.h"

bool AttemptLimiter::tryAttempt(const QString &key, qint64 nowSecs)
{
    if (nowSecs - m_lastSweep >= m_windowSecs)
        forgetOld(nowSecs);
    QList<qint64> &times = m_attempts[key];
    // Window 60, now 100: a time of 40 is dropped, while 41 still counts.
    while (!times.isEmpty() && times.first() <= nowSecs - m_windowSecs)
        times.removeFirst();
    if (times.size() >= m_allowed)
        return false;
    times.append(nowSecs);
    return true;
}

void AttemptLimiter::forgetOld(qint64 nowSecs)
{
    m_lastSweep = nowSecs;
    for (auto it = m_attempts.begin(); it != m_attempts.end();) {
        if (it->isEmpty() || it->last() <= nowSecs - m_windowSecs)
            it = m_attempts.erase(it);
        else
            ++it;
    }
}
