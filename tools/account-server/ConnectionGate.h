#pragma once

#include "HttpRequestParser.h"
#include "ServerReply.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The account server's side of its connections: accepts them, reads each
// request within its limits and writes the reply, on the thread that owns it.
// Every resource a client can hold is bounded: connections (in all and per
// caller address), the bytes of requests held at once, the time a request's
// head and body may take to arrive (counted from the connection, not reset by
// each byte) and the time a reply may take to be read. A client past a limit
// gets a refusal or is dropped; the others go on being served.
class ConnectionGate : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int maxConnections = 1024;
        int maxConnectionsPerAddress = 256;
        // Request bytes (heads and bodies) held across all connections.
        qint64 maxBufferedBytes = 64 * 1024 * 1024;
        qsizetype maxHeadBytes = 16 * 1024;
        qsizetype maxBodyBytes = 1024 * 1024;
        // From the connection: the head must be in by the first, the whole
        // request by the second.
        int headDeadlineMs = 10000;
        int requestDeadlineMs = 30000;
        // From the start of a reply to its last byte.
        int replyDeadlineMs = 60000;
    };

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QString path; // decoded
        QByteArray rawQuery;
        Headers headers;
        QByteArray body;
        QHostAddress peer;
    };

    // What the head alone decides: a refusal, or the largest body the
    // request may carry.
    struct HeadVerdict
    {
        std::optional<ServerReply> refusal;
        qsizetype maxBodyBytes = 0;
    };

    using HeadCheck = std::function<HeadVerdict(const Request &head)>;
    using Reply = std::function<void(const ServerReply &)>;
    // Takes a complete request; reply is called once, on this thread.
    using Handler = std::function<void(const Request &request, Reply reply)>;
    // Reads the next piece of a stream (off this thread) and gives it to
    // done on this thread.
    using Pull = std::function<void(const std::shared_ptr<ReplyStream> &stream, std::function<void(QByteArray)> done)>;

    ConnectionGate(Limits limits, HeadCheck headCheck, Handler handler, Pull pull, QObject *parent = nullptr);
    ~ConnectionGate() override;

    // Listens on address:port (0: any free port); the port, or 0.
    quint16 listen(const QHostAddress &address, quint16 port);

    int openConnections() const { return m_open; }
    qint64 bufferedBytes() const { return m_buffered; }

private:
    struct Connection;

    void onNewConnection();
    void onReadyRead(Connection *connection);
    void headComplete(Connection *connection);
    void respond(Connection *connection, const ServerReply &reply, bool drain);
    void pump(Connection *connection);
    void track(Connection *connection);
    void forget(Connection *connection);
    void refuse(QTcpSocket *socket, int status, const QByteArray &message);

    Limits m_limits;
    HeadCheck m_headCheck;
    Handler m_handler;
    Pull m_pull;
    QTcpServer *m_tcp = nullptr;
    int m_open = 0;
    int m_refusing = 0;
    QHash<QString, int> m_perAddress;
    qint64 m_buffered = 0;
};
