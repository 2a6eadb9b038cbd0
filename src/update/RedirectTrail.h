#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The addresses one request was sent on to. A request sent back to an
// address it has already asked (no cookies travel with it, so the answer is
// the same again), or on more often than the network layer allows, is in a
// loop: the reply that ends such a chain carries no answer of the server's,
// only the last hop's status or none at all. Not thread-safe; one per request.
class RedirectTrail
{
public:
    // As many hops as QNetworkRequest allows by default.
    static constexpr int maximumHops = 50;

    explicit RedirectTrail(const QUrl &start);

    // Records one hop to target; false when it closes a loop or goes past
    // maximumHops.
    bool follow(const QUrl &target);

    // The network layer's own words for a loop, for NetworkFailure::reason()
    // with QNetworkReply::TooManyRedirectsError, as sign-in reports it.
    static QString loopText();

private:
    QList<QUrl> m_asked;
};
