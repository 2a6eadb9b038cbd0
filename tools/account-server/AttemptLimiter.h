#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Counts attempts per key (an address, an account) over a sliding window and
// says when a key has used up its allowance. Keys whose attempts have all
// aged out are forgotten, so the table stays as small as the recent traffic.
class AttemptLimiter
{
public:
    AttemptLimiter(int allowed, qint64 windowSecs) : m_allowed(allowed), m_windowSecs(windowSecs) {}

    // Records an attempt for key at nowSecs; false (and nothing recorded)
    // when key already made its allowed number within the window.
    bool tryAttempt(const QString &key, qint64 nowSecs);

private:
    void forgetOld(qint64 nowSecs);

    int m_allowed;
    qint64 m_windowSecs;
    QHash<QString, QList<qint64>> m_attempts;
    qint64 m_lastSweep = 0;
};
