#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace testsupport {

// One request as it arrived on the wire.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // raw path and query, exactly as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray path() const;
    QByteArray query() const;
    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const; // case-insensitive
};

// What the stub does with a request.
struct StubReply
{
    enum class Action {
        respond, // status and body, after delayMs
        drop,    // close the connection without answering
        stall,   // never answer (for time-outs)
        endless, // status, then the body again and again without a length, until the client hangs up
        trickle, // status and the length of body, then body one byte every delayMs
        part,    // status and the length of body, then its first sentBytes, then nothing (a server that stalls)
        partThenDrop, // as part, then the connection is closed (a server that drops it)
    };

    int status = 200;
    QByteArray body;
    Action action = Action::respond;
    int delayMs = 0;
    qsizetype sentBytes = 0;

    static StubReply json(int status, const QByteArray &body) { return {status, body, Action::respond, 0}; }
    static StubReply dropped() { return {0, {}, Action::drop, 0}; }
    static StubReply stalled() { return {0, {}, Action::stall, 0}; }
    static StubReply endlessly(int status, const QByteArray &piece) { return {status, piece, Action::endless, 0}; }
    static StubReply trickled(int status, const QByteArray &body, int everyMs)
    {
        return {status, body, Action::trickle, everyMs};
    }
    static StubReply partThenStall(int status, const QByteArray &body, qsizetype sentBytes)
    {
        return {status, body, Action::part, 0, sentBytes};
    }
    static StubReply partThenDrop(int status, const QByteArray &body, qsizetype sentBytes)
    {
        return {status, body, Action::partThenDrop, 0, sentBytes};
    }
};

// A scriptable HTTP/1.1 server on 127.0.0.1: records every request and
// answers with the replies queued in order (then the fallback reply), or
// with what a handler decides. For what a real server never does: time-outs,
// 5xx, malformed bodies and dropped connections.
class StubHttpServer : public QObject
{
public:
    explicit StubHttpServer(QObject *parent = nullptr);

    bool listen(); // a free loopback port
    quint16 port() const;
    QString baseUrl() const; // http://127.0.0.1:<port>

    void enqueue(const StubReply &reply) { m_queue.append(reply); }
    void setFallback(const StubReply &reply) { m_fallback = reply; }
    void setHandler(std::function<StubReply(const RecordedRequest &)> handler) { m_handler = std::move(handler); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Body bytes sent by endless and trickling replies so far.
    qint64 streamedBytes() const { return m_streamed; }
    // Connections an endless or trickling reply is still being sent on:
    // one ends once the server has seen the client hang up.
    int streamingConnections() const { return m_streaming; }

private:
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    void stream(QTcpSocket *socket, const StubReply &reply);

    QTcpServer m_server;
    QList<RecordedRequest> m_requests;
    QList<StubReply> m_queue;
    StubReply m_fallback = StubReply::json(404, R"({"message":"no reply scripted"})");
    std::function<StubReply(const RecordedRequest &)> m_handler;
    qint64 m_streamed = 0;
    int m_streaming = 0;
};

} // namespace testsupport
