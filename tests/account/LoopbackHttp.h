/*
 * Sends one HTTP request to a loopback port, waits for it and returns its status, body and headers
 * as an HttpReply. Header names are stored lower-cased and looked up lower-cased, so header()
 * matches a name whatever its case.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QSignalSpy>
#include <QString>
#include <QUrl>

// One request to the account server on a loopback port, as any client of a
// hosted auth and REST service sends it, and what came back.
struct HttpReply
{
    int status = 0;
    QByteArray body;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

inline HttpReply send(QNetworkAccessManager &network, quint16 port, const QByteArray &method, const QString &target,
                      const QByteArray &token, const QList<QPair<QByteArray, QByteArray>> &extra = {},
                      const QByteArray &body = {})
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + target));
    request.setRawHeader("apikey", "test-key");
    // An empty token sends no Authorization header at all, for requests made without a signed-in
    // user.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    if (!body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    for (const auto &[name, value] : extra)
        request.setRawHeader(name, value);
    // sendCustomRequest takes any verb, so one helper covers GET, POST, PATCH and the rest.
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait is skipped when the reply has already finished, and it lasts at most 15 s. A reply
    // that never finished, or one without an HTTP status, gives status 0.
    if (!reply->isFinished())
        finished.wait(15000);
    HttpReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    // The reply is freed on a later turn of the event loop, not here.
    reply->deleteLater();
    return result;
}
