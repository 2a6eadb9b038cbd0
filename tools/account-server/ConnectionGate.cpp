/*
 * Accepts TCP clients, parses each one's bytes into a request with its own parser, and writes one
 * reply per connection, always closing afterwards. A connection goes from Reading to Working when
 * its request is whole, then to Replying, or to Draining when refused; bytes arriving outside
 * Reading are read and dropped. The head check sees the head before any body and may refuse it or
 * narrow the body limit. The handler answers the whole request through a callback, and the pull
 * callback feeds streamed replies. Counts of open, per-address and refused connections and of
 * buffered request bytes are shared by all connections.
 */
#include "ConnectionGate.h"

#include "ServerJson.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

namespace {

// A reply stream is read on while less than this waits to be sent.
constexpr qint64 pumpBelowBytes = 256 * 1024;
// How long a refused client may go on sending before it is cut off.
constexpr int drainMs = 2000;

// Statuses missing from the table fall back by class: 599 gives "Internal Server Error" and 418
// gives "Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return status >= 500 ? "Internal Server Error" : "Error";
    }
}

// The body is a JSON object with a single "message" member; the reply has no extra headers,
// content type or stream.
ServerReply message(int status, const QString &text)
{
    return {status, ServerJson::toJson({{QStringLiteral("message"), text}}), {}, {}, {}};
}

// A 204 with an empty body gets no Content-Type and "Content-Length: 0"; a stream gets chunked
// encoding instead of a length. Every reply ends the connection, so no reply needs to frame a
// following one.
QByteArray replyHead(const ServerReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.body.isEmpty() || reply.stream)
        head += "Content-Type: " + (reply.contentType.isEmpty() ? QByteArray("application/json; charset=utf-8")
                                                                : reply.contentType) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.stream)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// The size is hexadecimal, so a 300-byte piece starts with "12c"; an empty piece would form the
// closing chunk, which pump writes itself.
QByteArray chunk(const QByteArray &piece)
{
    return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
}

} // namespace

// Lives from acceptance until its socket is destroyed, when the socket's destroyed handler forgets
// and deletes it.
struct ConnectionGate::Connection
{
    enum class Phase { Reading, Working, Replying, Draining };

    QPointer<QTcpSocket> socket;
    QString address;
    HttpRequestParser parser;
    Phase phase = Phase::Reading;
    QTimer deadline;
    QElapsedTimer age;
    qsizetype held = 0; // counted in m_buffered
    std::shared_ptr<ReplyStream> stream;
    // Keeps at most one pull outstanding per stream, so pieces are written in the order they were
    // asked for.
    bool pulling = false;
};

ConnectionGate::ConnectionGate(Limits limits, HeadCheck headCheck, Handler handler, Pull pull, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_headCheck(std::move(headCheck))
    , m_handler(std::move(handler))
    , m_pull(std::move(pull))
{
}

// The accepted and refused sockets are children of the server, so deleting it deletes them too;
// each abort comes first.
ConnectionGate::~ConnectionGate()
{
    if (m_tcp) {
        const auto sockets = m_tcp->findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
        // The connections are forgotten while this object is still whole.
        delete m_tcp;
        m_tcp = nullptr;
    }
}

// The server object is made once; a later call listens again with it. For port 0 the returned port
// is the one the system chose.
quint16 ConnectionGate::listen(const QHostAddress &address, quint16 port)
{
    if (!m_tcp) {
        m_tcp = new QTcpServer(this);
        // Bursts of clients wait in the kernel's queue instead of being reset.
        m_tcp->setListenBacklogSize(1024);
        m_tcp->setMaxPendingConnections(1024);
        connect(m_tcp, &QTcpServer::newConnection, this, &ConnectionGate::onNewConnection);
    }
    if (!m_tcp->listen(address, port))
        return 0;
    return m_tcp->serverPort();
}

// Sends the refusal, ends the write side once it is out, and reads and drops the rest. The socket
// closes when the client does or after drainMs. m_refusing counts these sockets until each is
// destroyed.
void ConnectionGate::refuse(QTcpSocket *socket, int status, const QByteArray &text)
{
    // Refused clients are few at a time: past that they are closed at once.
    if (m_refusing >= m_limits.maxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_refusing;
    const ServerReply reply = message(status, QString::fromLatin1(text));
    // Bounds what Qt holds for a client whose input is only thrown away.
    socket->setReadBufferSize(16 * 1024);
    socket->write(replyHead(reply) + reply.body);
    socket->flush();
    // The half-close waits until every queued byte has reached the kernel; it is tried now and
    // after each write.
    auto shutdownWrite = [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, shutdownWrite);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this] { --m_refusing; });
    QTimer::singleShot(drainMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    shutdownWrite();
}

void ConnectionGate::onNewConnection()
{
    // Takes every pending socket. Refused ones are never counted in m_open or m_perAddress.
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        if (m_open >= m_limits.maxConnections) {
            refuse(socket, 503, "Too many connections");
            continue;
        }
        if (m_perAddress.value(address) >= m_limits.maxConnectionsPerAddress) {
            refuse(socket, 503, "Too many connections from this address");
            continue;
        }
        auto *connection = new Connection;
        connection->socket = socket;
        connection->address = address;
        connection->parser = HttpRequestParser({m_limits.maxHeadBytes, m_limits.maxBodyBytes});
        connection->age.start();
        ++m_open;
        ++m_perAddress[address];
        // Qt reads no further ahead than this; the rest waits in the kernel.
        socket->setReadBufferSize(64 * 1024);
        connection->deadline.setSingleShot(true);
        // A request still arriving gets a 408 and is drained; past that phase the timer aborts the
        // socket, which ends a slow reply or a drain.
        connect(&connection->deadline, &QTimer::timeout, socket, [this, connection] {
            QTcpSocket *s = connection->socket;
            if (connection->phase == Connection::Phase::Reading) {
                respond(connection, message(408, QStringLiteral("Request took too long to arrive")), true);
            } else if (s) {
                s->abort();
            }
        });
        // Counted from acceptance; headComplete restarts it with what remains of the request
        // deadline.
        connection->deadline.start(m_limits.headDeadlineMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] { pump(connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A remote close is left to the disconnected signal; any other error deletes the socket
        // here.
        connect(socket, &QAbstractSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                socket->deleteLater();
        });
        // The Connection is freed exactly when its socket goes, whatever ended it.
        connect(socket, &QObject::destroyed, this, [this, connection] {
            forget(connection);
            delete connection;
        });
        // Bytes may have arrived before the readyRead connection was made.
        onReadyRead(connection);
    }
}

// Returns the connection's held bytes and its slots; an address's entry is removed at zero, so the
// hash holds only connected addresses.
void ConnectionGate::forget(Connection *connection)
{
    m_buffered -= connection->held;
    connection->held = 0;
    --m_open;
    if (--m_perAddress[connection->address] <= 0)
        m_perAddress.remove(connection->address);
}

// Moves the global total by the change: held 1000 and parser now 4000 adds 3000 to m_buffered.
void ConnectionGate::track(Connection *connection)
{
    const qsizetype now = connection->parser.heldBytes();
    m_buffered += now - connection->held;
    connection->held = now;
}

void ConnectionGate::onReadyRead(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    if (!socket)
        return;
    char buffer[16 * 1024];
    // The socket is read dry even after the request is refused or taken, so its buffer empties.
    while (socket->bytesAvailable() > 0) {
        const qint64 count = socket->read(buffer, sizeof buffer);
        if (count <= 0)
            return;
        if (connection->phase != Connection::Phase::Reading)
            continue; // dropped: the request was already refused or taken
        HttpRequestParser &parser = connection->parser;
        qsizetype offset = 0;
        // One read may hold the end of the head and part of the body; feeding continues from the
        // returned offset until the bytes run out or the phase changes.
        while (offset < count && connection->phase == Connection::Phase::Reading) {
            const bool hadHead = parser.headComplete();
            offset += parser.feed(QByteArrayView(buffer + offset, count - offset));
            track(connection);
            if (!hadHead && parser.headComplete()) {
                headComplete(connection);
                if (connection->phase != Connection::Phase::Reading)
                    break;
            }
            // Only requests still arriving are refused for the global cap; a complete or failed
            // one is left to its own case below.
            if (parser.state() != HttpRequestParser::State::Failed
                && parser.state() != HttpRequestParser::State::Complete && m_buffered > m_limits.maxBufferedBytes) {
                // Too much held for requests still on their way: this one
                // gives its bytes back.
                parser = HttpRequestParser();
                track(connection);
                respond(connection, message(503, QStringLiteral("Server busy, try again shortly")), true);
                break;
            }
            switch (parser.state()) {
            case HttpRequestParser::State::Head:
            case HttpRequestParser::State::Body:
                break;
            case HttpRequestParser::State::Failed: {
                ServerReply reply = message(400, QStringLiteral("Malformed request"));
                if (parser.failure() == HttpRequestParser::Failure::BodyTooLarge)
                    reply = message(413, QStringLiteral("Request body too large"));
                else if (parser.failure() == HttpRequestParser::Failure::HeadTooLarge)
                    reply = message(431, QStringLiteral("Request headers too large"));
                else if (parser.failure() == HttpRequestParser::Failure::UnsupportedEncoding)
                    reply = message(501, QStringLiteral("Unsupported transfer encoding"));
                track(connection);
                respond(connection, reply, true);
                break;
            }
            case HttpRequestParser::State::Complete: {
                connection->phase = Connection::Phase::Working;
                // The work is bounded by the server; the reply has its own deadline.
                connection->deadline.stop();
                // The path is percent-decoded and the query kept raw: "/a%20b?x=1" gives path "/a
                // b" and raw query "x=1".
                const QByteArray target = parser.target();
                const qsizetype question = target.indexOf('?');
                Request request{parser.method(),
                                QUrl::fromPercentEncoding(question < 0 ? target : target.left(question)),
                                question < 0 ? QByteArray() : target.mid(question + 1),
                                parser.headers(),
                                parser.body(),
                                socket->peerAddress()};
                // The handler may answer after the socket is gone; the guard keeps that late reply
                // from touching the freed Connection.
                QPointer<QTcpSocket> guard = socket;
                m_handler(request, [this, guard, connection](const ServerReply &reply) {
                    if (guard)
                        respond(connection, reply, false);
                });
                break;
            }
            }
        }
    }
}

// Builds the request without a body for the head check, refuses before any body is read, and
// narrows the parser's body limit to the verdict's.
void ConnectionGate::headComplete(Connection *connection)
{
    HttpRequestParser &parser = connection->parser;
    QTcpSocket *socket = connection->socket;
    const QByteArray target = parser.target();
    const qsizetype question = target.indexOf('?');
    const Request head{parser.method(),
                       QUrl::fromPercentEncoding(question < 0 ? target : target.left(question)),
                       question < 0 ? QByteArray() : target.mid(question + 1),
                       parser.headers(),
                       {},
                       socket->peerAddress()};
    const HeadVerdict verdict = m_headCheck(head);
    if (verdict.refusal) {
        respond(connection, *verdict.refusal, true);
        return;
    }
    // With no declared length (a chunked body) this check passes and the narrowed parser limit
    // bounds the body as it comes.
    if (parser.declaredLength().value_or(0) > verdict.maxBodyBytes) {
        respond(connection, message(413, QStringLiteral("Request body too large")), true);
        return;
    }
    parser.limitBody(verdict.maxBodyBytes);
    // The rest of the request must arrive within its deadline, counted from
    // the connection.
    connection->deadline.start(std::max<qint64>(0, m_limits.requestDeadlineMs - connection->age.elapsed()));
    // A client that asks first (curl does, for larger bodies) may send it now.
    if (parser.state() == HttpRequestParser::State::Body
        && QByteArrayView(parser.header("expect")).compare("100-continue", Qt::CaseInsensitive) == 0)
        socket->write("HTTP/1.1 100 Continue\r\n\r\n");
}

void ConnectionGate::respond(Connection *connection, const ServerReply &reply, bool drain)
{
    QTcpSocket *socket = connection->socket;
    if (!socket)
        return;
    // Draining drops any further input and makes the deadline abort; Replying lets the reply
    // deadline do the same.
    connection->phase = drain ? Connection::Phase::Draining : Connection::Phase::Replying;
    socket->write(replyHead(reply));
    // A streamed reply's body, if any, goes out as its first chunk before any pulled piece.
    if (reply.stream) {
        if (!reply.body.isEmpty())
            socket->write(chunk(reply.body));
        connection->stream = reply.stream;
    } else {
        socket->write(reply.body);
    }
    if (!drain) {
        // A client that does not take its reply in time is dropped.
        connection->deadline.start(m_limits.replyDeadlineMs);
        if (connection->stream)
            pump(connection);
        else
            socket->disconnectFromHost();
        return;
    }
    // A refused request may still be sending its body. Closing now would
    // reset the connection and could take the reply with it: end our side
    // once the reply is out, and drop what arrives until the client closes
    // (or the drain time ends it).
    auto shutdownWrite = [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, shutdownWrite);
    socket->flush();
    shutdownWrite();
    // The same timer now bounds the drain, and in Draining its timeout aborts the socket.
    connection->deadline.start(drainMs);
}

void ConnectionGate::pump(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    // Pulls only while less than 256 KiB waits to go out; bytesWritten calls this again as the
    // queue empties, which paces the stream to the client.
    if (!socket || !connection->stream || connection->pulling || socket->bytesToWrite() >= pumpBelowBytes)
        return;
    connection->pulling = true;
    QPointer<QTcpSocket> guard = socket;
    m_pull(connection->stream, [this, guard, connection](const QByteArray &piece) {
        if (!guard)
            return;
        connection->pulling = false;
        // An empty piece ends the stream: the closing chunk is written and the connection closes
        // once it is out.
        if (piece.isEmpty()) {
            connection->stream.reset();
            guard->write("0\r\n\r\n");
            guard->disconnectFromHost();
            return;
        }
        guard->write(chunk(piece));
        pump(connection);
    });
}
