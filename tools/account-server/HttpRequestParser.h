#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <algorithm>
#include <optional>

// Reads one HTTP/1.1 request from the bytes of a connection, as they arrive.
// It stops once the head is complete, so the caller can look at the route and
// the headers (and refuse the request) before a byte of the body is taken.
// Neither the head nor the body is ever held beyond its limit: a larger
// declared length fails at once, a longer chunked body as soon as it grows
// past the limit.
class HttpRequestParser
{
public:
    struct Limits
    {
        qsizetype maxHeadBytes = 16 * 1024;
        qsizetype maxBodyBytes = 1024 * 1024;
    };

    enum class State { Head, Body, Complete, Failed };
    enum class Failure { None, Malformed, HeadTooLarge, BodyTooLarge, UnsupportedEncoding };

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit HttpRequestParser(Limits limits);
    HttpRequestParser() : HttpRequestParser(Limits{}) {}

    // Takes bytes from the connection and returns how many it used. It uses
    // nothing after the end of the head until called again, and nothing after
    // the end of the request.
    qsizetype feed(QByteArrayView data);

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    // True once the request line and the headers were read (also when the
    // body then failed).
    bool headComplete() const { return m_headComplete; }

    const QByteArray &method() const { return m_method; }
    const QByteArray &target() const { return m_target; }
    const Headers &headers() const { return m_headers; }
    // The value of the first header of that name (case-insensitive), or empty.
    QByteArray header(QByteArrayView name) const;
    // The length the head declared; none for a chunked body.
    std::optional<qint64> declaredLength() const { return m_declaredLength; }
    const QByteArray &body() const { return m_body; }
    // The bytes held for the request so far (head, body, a chunk line).
    qsizetype heldBytes() const { return m_head.size() + m_body.size() + m_line.size(); }
    // Lowers the body limit once the head showed what the request is for.
    void limitBody(qsizetype maxBodyBytes) { m_limits.maxBodyBytes = std::min(m_limits.maxBodyBytes, maxBodyBytes); }

private:
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    qsizetype feedHead(QByteArrayView data);
    qsizetype feedBody(QByteArrayView data);
    qsizetype feedChunked(QByteArrayView data);
    bool parseHead();
    bool appendBody(QByteArrayView bytes);
    void fail(Failure failure);

    Limits m_limits;
    State m_state = State::Head;
    Failure m_failure = Failure::None;
    bool m_headComplete = false;
    QByteArray m_head;
    QByteArray m_method;
    QByteArray m_target;
    Headers m_headers;
    std::optional<qint64> m_declaredLength;
    bool m_chunked = false;
    QByteArray m_body;
    // Chunked bodies.
    ChunkStep m_chunkStep = ChunkStep::Size;
    QByteArray m_line;
    qint64 m_chunkLeft = 0;
};
