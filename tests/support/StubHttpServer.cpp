/*
 * Accepts loopback connections, splits the bytes of each into HTTP requests, records them and
 * sends scripted replies. readFrom keeps unfinished input on each socket and passes every complete
 * request to answer. answer takes a reply from the handler, the queue or the fallback, in that
 * order, and then writes it whole, drops or stalls the connection, or hands it to stream. stream
 * adds body bytes to m_streamed and counts open endless or trickling connections in m_streaming.
 */
#include "support/StubHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace testsupport {

QByteArray RecordedRequest::path() const
{
    // For example, target "/a?b=1" gives path "/a" and query "b=1"; with no '?' the path is the
    // whole target and the query is empty.
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.left(question);
}

QByteArray RecordedRequest::query() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? QByteArray() : target.mid(question + 1);
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    // With repeated names the first header wins; names match case-insensitively, as HTTP requires.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

StubHttpServer::StubHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so the loop drains
        // them all. The sockets become children of the server, so they die with it.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool StubHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 StubHttpServer::port() const
{
    return m_server.serverPort();
}

QString StubHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void StubHttpServer::readFrom(QTcpSocket *socket)
{
    // Bytes left from an earlier readyRead sit on the socket as its "buffer" property, so a
    // request split across reads is joined here.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        // The loop handles several requests that arrive in one read, one after another.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        // "GET /x?y HTTP/1.1" gives method "GET" and target "/x?y".
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines with no colon, or a colon in the first place, carry no header name and are
            // skipped.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The body has not fully arrived, so the buffer is kept for the next readyRead. For
        // example, headers ending at 40 with length 10 need 54 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            break;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        answer(socket, request);
    }
    socket->setProperty("buffer", buffer);
}

void StubHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    // With a handler set, the queue is never consumed.
    StubReply reply = m_fallback;
    if (m_handler)
        reply = m_handler(request);
    else if (!m_queue.isEmpty())
        reply = m_queue.takeFirst();

    switch (reply.action) {
    case StubReply::Action::stall:
        return;
    case StubReply::Action::drop:
        socket->abort();
        return;
    case StubReply::Action::endless:
    case StubReply::Action::trickle:
    case StubReply::Action::part:
    case StubReply::Action::partThenDrop:
        stream(socket, reply);
        return;
    case StubReply::Action::respond:
        break;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    if (!reply.body.isEmpty())
        response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += reply.body;
    // A delayed write may run after the client has gone and the socket has been deleted; the
    // QPointer turns that into a no-op.
    QPointer<QTcpSocket> target(socket);
    auto write = [target, response] {
        if (!target)
            return;
        target->write(response);
        target->disconnectFromHost();
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, write);
    else
        write();
}

void StubHttpServer::stream(QTcpSocket *socket, const StubReply &reply)
{
    const bool endless = reply.action == StubReply::Action::endless;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n"
        + "Content-Type: application/json\r\n";
    // Without Content-Length, the client can only find the end of the body by the connection
    // closing.
    if (!endless)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    QPointer<QTcpSocket> target(socket);
    if (reply.action == StubReply::Action::part || reply.action == StubReply::Action::partThenDrop) {
        // The rest of the body is never sent: the connection stays open, or
        // is closed once what was sent has gone out.
        socket->write(reply.body.left(reply.sentBytes));
        // qMin keeps the count equal to what left() actually wrote when sentBytes is larger than
        // the body.
        m_streamed += qMin(reply.sentBytes, reply.body.size());
        if (reply.action == StubReply::Action::partThenDrop)
            socket->disconnectFromHost();
        return;
    }
    ++m_streaming;
    // Both disconnected and destroyed can fire for one socket; the shared flag makes m_streaming
    // drop only once.
    auto ended = std::make_shared<bool>(false);
    const auto end = [this, ended] {
        if (!std::exchange(*ended, true))
            --m_streaming;
    };
    connect(socket, &QAbstractSocket::disconnected, this, end);
    connect(socket, &QObject::destroyed, this, end);
    if (endless) {
        // An empty body streams 64 KiB blocks of spaces.
        const QByteArray piece = reply.body.isEmpty() ? QByteArray(64 * 1024, ' ') : reply.body;
        auto topUp = [this, target, piece] {
            // Refilled on each bytesWritten and kept under about 1 MiB waiting, so the memory used
            // stays bounded however slowly the client reads.
            while (target && target->state() == QAbstractSocket::ConnectedState && target->bytesToWrite() < 1024 * 1024) {
                target->write(piece);
                m_streamed += piece.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, this, topUp);
        topUp();
        return;
    }
    // Parented to the socket, so the timer is deleted along with it.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, target, timer, sent, body = reply.body] {
        if (!target || target->state() != QAbstractSocket::ConnectedState || *sent >= body.size()) {
            timer->stop();
            return;
        }
        target->write(body.mid(*sent, 1));
        ++*sent;
        ++m_streamed;
    });
    // A delayMs of 0 still ticks at 1 ms.
    timer->start(qMax(1, reply.delayMs));
}

} // namespace testsupport
