/*
 * Maps Qt network error codes to a clause that names the server. Known codes get fixed wording and
 * drop networkText, except where several codes share a clause, as with proxy and redirect
 * failures.
 */
#include "platform/NetworkFailure.h"

namespace NetworkFailure {

QString reason(QNetworkReply::NetworkError error, const QString &networkText, const QString &server)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("%1 closed the connection before its answer was complete").arg(server);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("%1 refused the connection").arg(server);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("%1 could not be found on the network").arg(server);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the connection to %1 timed out").arg(server);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("no secure connection to %1 could be made").arg(server);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        // These describe the local network rather than the server, so no server is named.
        return QStringLiteral("the network is not available");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        // Five proxy errors share this clause, so networkText is kept to tell them apart.
        return QStringLiteral("the proxy could not reach %1 (%2)").arg(server, networkText);
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("%1 sent it on to another address that was not followed (%2)").arg(server, networkText);
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("the connection to %1 was cancelled").arg(server);
    default:
        break;
    }
    // Any other code gets a generic clause, with networkText in parentheses when there is one. For
    // example, ContentNotFoundError with "the release server" and "Not found" gives "the
    // connection to the release server failed (Not found)".
    if (networkText.isEmpty())
        return QStringLiteral("the connection to %1 failed").arg(server);
    return QStringLiteral("the connection to %1 failed (%2)").arg(server, networkText);
}

} // namespace NetworkFailure
