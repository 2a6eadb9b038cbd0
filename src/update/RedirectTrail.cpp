/*
 * Records each address one request is sent to, compared without its fragment and with dot segments
 * resolved, so that a repeat or an overlong chain is refused.
 */
#include "update/RedirectTrail.h"

RedirectTrail::RedirectTrail(const QUrl &start)
{
    m_asked.append(start.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments));
}

bool RedirectTrail::follow(const QUrl &target)
{
    const QUrl next = target.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    // The start address is entry one, so fifty hops are accepted and the fifty-first is refused.
    if (m_asked.contains(next) || m_asked.size() > maximumHops)
        return false;
    m_asked.append(next);
    return true;
}

QString RedirectTrail::loopText()
{
    return QStringLiteral("Too many redirects");
}
