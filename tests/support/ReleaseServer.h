#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <vector>

class QHttpServerResponder;
class QTimer;

namespace testsupport {

// A stand-in for the release web host, on 127.0.0.1: answers each path with a
// scripted status, body and optional delay, and records every request.
// Unscripted paths answer 404.
class ReleaseServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        // Extra header lines, e.g. {"Location", "http://…"} for a redirect.
        QList<QPair<QByteArray, QByteArray>> headers;
        // The answer comes this late (a stalled server: longer than the
        // client's time-out).
        int delayMs = 0;
        // The body is sent again and again, without a length, until the
        // client hangs up (a server that never ends its answer).
        bool endless = false;
        // The body is sent one byte at a time, one every trickleMs, after a
        // head that gives its whole length (a server that keeps the
        // connection alive with next to nothing). 0: all at once.
        int trickleMs = 0;
    };

    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // When the request arrived (milliseconds since the epoch).
        qint64 receivedAtMs = 0;
    };

    explicit ReleaseServer(QObject *parent = nullptr);
    ~ReleaseServer() override;

    // Listens on 127.0.0.1 on a free port; false when that failed.
    bool start();
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port><path>
    QUrl url(const QString &path) const;

    void setResponse(const QString &path, const Response &response);
    void setJson(const QString &path, const QByteArray &json, int status = 200);
    // Serves the bytes of a file (read now); false when it cannot be read.
    bool setFile(const QString &path, const QString &filePath);

    const QList<Request> &requests() const { return m_requests; }
    // Bytes of endless bodies sent so far (any thread may ask).
    qint64 endlessBytesSent() const { return m_endlessBytes.load(); }
    // Connections still open that a trickling answer is being sent on.
    int tricklingConnections() const { return m_trickling; }
    int requestCount(const QString &path) const;

    // An http://127.0.0.1 URL on a port nothing listens on.
    static QUrl closedPortUrl(const QString &path);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static void respond(QHttpServerResponder &responder, const Response &response);
    void streamEndlessly(QTcpSocket *socket, const Response &response);
    void trickle(QTcpSocket *socket, const Response &response);

    quint16 m_port = 0;
    QHash<QString, Response> m_responses;
    QList<Request> m_requests;
    // Answers held back by a delay.
    std::vector<std::unique_ptr<QHttpServerResponder>> m_pending;
    std::atomic<qint64> m_endlessBytes = 0;
    int m_trickling = 0;
};

} // namespace testsupport
