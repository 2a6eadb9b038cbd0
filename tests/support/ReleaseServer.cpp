/*
 * Serves scripted HTTP answers on loopback. handleRequest records each request, looks up the
 * answer scripted for its path (a plain-text 404 otherwise) and sends it in one of four ways:
 * endlessly, one byte at a time, at once through a responder, or later through a responder held
 * until a timer fires. The endless and trickling ways write raw HTTP to the socket themselves.
 * Scripted answers and recorded requests both live for the whole life of the object.
 */
#include "support/ReleaseServer.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace testsupport {

ReleaseServer::ReleaseServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
}

ReleaseServer::~ReleaseServer() = default;

bool ReleaseServer::start()
{
    // Port 0 lets the system choose a free port; listen answers the chosen port, or 0 when it
    // failed.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QUrl ReleaseServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void ReleaseServer::setResponse(const QString &path, const Response &response)
{
    // A later answer for the same path replaces the earlier one.
    m_responses.insert(path, response);
}

void ReleaseServer::setJson(const QString &path, const QByteArray &json, int status)
{
    Response response;
    response.status = status;
    response.body = json;
    response.contentType = "application/json";
    setResponse(path, response);
}

bool ReleaseServer::setFile(const QString &path, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Response response;
    response.body = file.readAll();
    response.contentType = "application/gzip";
    setResponse(path, response);
    return true;
}

int ReleaseServer::requestCount(const QString &path) const
{
    int count = 0;
    // Matched by exact path; the query is not part of it, so "/a?x=1" counts under "/a".
    for (const Request &request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

QUrl ReleaseServer::closedPortUrl(const QString &path)
{
    // Take a free port and let it go again: nothing listens there afterwards.
    QTcpServer probe;
    // If listen fails, serverPort() is 0 and the URL carries port 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

bool ReleaseServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request record;
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    // The enum key, e.g. "Get", is upper-cased to the wire name "GET".
    record.method = QByteArray(methods.valueToKey(int(request.method()))).toUpper();
    record.path = request.url().path();
    record.query = request.url().query();
    record.headers = request.headers();
    record.body = request.body();
    record.receivedAtMs = QDateTime::currentMSecsSinceEpoch();
    m_requests.append(record);

    Response response;
    response.status = 404;
    response.body = "Not Found";
    response.contentType = "text/plain";
    // The scripted answer for the exact path, or the 404 built above when there is none.
    response = m_responses.value(record.path, response);

    // Order decides when several are set: endless first, then trickling, then the delay.
    if (response.endless) {
        streamEndlessly(socket, response);
        return true;
    }
    if (response.trickleMs > 0) {
        trickle(socket, response);
        return true;
    }
    if (response.delayMs <= 0) {
        QHttpServerResponder responder = makeResponder(request, socket);
        respond(responder, response);
        return true;
    }
    // Kept in m_pending for the server's life so the raw pointer the timer captures stays valid
    // until it fires.
    auto held = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    QHttpServerResponder *responder = held.get();
    m_pending.push_back(std::move(held));
    QPointer<QTcpSocket> alive(socket);
    // The timer has this as context, so it is dropped when the server goes first.
    QTimer::singleShot(response.delayMs, this, [responder, alive, response] {
        // The client may have given up and closed the connection meanwhile.
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            respond(*responder, response);
    });
    return true;
}

void ReleaseServer::streamEndlessly(QTcpSocket *socket, const Response &response)
{
    // Written to the socket directly: a responder would announce a length.
    const QByteArray chunk = response.body.isEmpty() ? QByteArray(64 * 1024, 'x') : response.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\nContent-Type: "
        + response.contentType + "\r\nConnection: close\r\n";
    for (const auto &[key, value] : response.headers)
        head += key + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    QPointer<QTcpSocket> alive(socket);
    auto topUp = [this, alive, chunk] {
        // Keeps up to 1 MiB queued; each bytesWritten tops it up again. The count grows with bytes
        // handed to the socket, not with what the client has read.
        while (alive && alive->state() == QAbstractSocket::ConnectedState && alive->bytesToWrite() < 1024 * 1024) {
            alive->write(chunk);
            m_endlessBytes += chunk.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    // The first fill; later ones come from bytesWritten.
    topUp();
}

void ReleaseServer::trickle(QTcpSocket *socket, const Response &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\nContent-Type: "
        + response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size())
        + "\r\nConnection: close\r\n";
    for (const auto &[key, value] : response.headers)
        head += key + ": " + value + "\r\n";
    // The head announces the whole body length, so the client keeps waiting for every byte.
    socket->write(head + "\r\n");
    // The timer goes with the socket; it counts as trickling until then.
    auto *timer = new QTimer(socket);
    ++m_trickling;
    connect(timer, &QObject::destroyed, this, [this] { --m_trickling; });
    // Captured values are const in the lambda; the shared counter lets each tick move on one byte.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = response.body] {
        // With body "abc" and 100 ms, bytes go out at 100, 200 and 300 ms and the tick at 400 ms
        // stops the timer; it still counts as trickling until the client disconnects.
        if (socket->state() != QAbstractSocket::ConnectedState || *sent >= body.size()) {
            timer->stop();
            return;
        }
        socket->write(body.mid(*sent, 1));
        ++*sent;
    });
    // Only a disconnect deletes the timer, and its destroyed signal then lowers m_trickling.
    connect(socket, &QAbstractSocket::disconnected, timer, [timer] { timer->deleteLater(); });
    timer->start(response.trickleMs);
}

void ReleaseServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is handled in handleRequest().
}

void ReleaseServer::respond(QHttpServerResponder &responder, const Response &response)
{
    // The scripted int is cast straight to the status code, and Content-Length is always the
    // body's size.
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto &[key, value] : response.headers)
        responder.writeHeader(key, value);
    responder.writeBody(response.body);
}

} // namespace testsupport
