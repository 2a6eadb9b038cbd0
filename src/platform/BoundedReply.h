#pragma once

#include <QByteArray>
#include <QObject>

#include <chrono>

class QNetworkReply;
class QNetworkRequest;
class QTimer;
class RateFloor;

// Reads the body of one network reply into memory as it arrives, within
// bounds fixed before the first byte: the most bytes the answer may bring,
// optionally a deadline for the whole answer, a floor under its rate
// (RateFloor) and a time-out for a connection that goes quiet. Past a bound
// the reply is aborted at once, so the
// server gets to send no more than the bound and what the sockets hold; a
// Content-Length above the bound is refused before any of the body is read.
// The reply itself reads at most readAheadBytes ahead of this object.
//
// Lives as a child of its reply, on the reply's thread: deleting the reply
// deletes it. finished() comes once, after the reply's own finished(); look
// at refusal() before the reply's status or error (a refused reply reads as
// cancelled).
class BoundedReply : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // The most body bytes the answer may bring; one more refuses it.
        qint64 maxBytes = 0;
        // The whole answer must have come by then; 0 for no deadline.
        std::chrono::milliseconds deadline{0};
        // A window of this length that brings some bytes but fewer than
        // minimumBytes refuses the answer; 0 in either for no floor.
        qint64 minimumBytes = 0;
        std::chrono::milliseconds window{0};
        // Nothing arriving for this long (no byte sent or received, no
        // head) refuses the answer; 0 for no time-out. Unlike the request's
        // own transfer time-out, which ends the reply as if someone had
        // cancelled it, this says what happened (Refusal::timedOut).
        std::chrono::milliseconds idleTimeout{0};
    };

    enum class Refusal {
        none,
        tooLarge,     // past Limits::maxBytes
        pastDeadline, // not complete by Limits::deadline
        tooSlow,      // under the floor
        timedOut,     // nothing for Limits::idleTimeout
    };

    static constexpr qint64 readAheadBytes = 64 * 1024;

    // Sets up a request whose answer is read through a BoundedReply: over
    // HTTP/1.1, where a full read buffer stops the socket being read (HTTP/2
    // keeps granting the server room whatever the reply holds).
    static void prepare(QNetworkRequest &request);

    // Call right after the request was sent, before the event loop turns.
    BoundedReply(QNetworkReply *reply, const Limits &limits);

    QNetworkReply *reply() const { return m_reply; }
    const Limits &limits() const { return m_limits; }
    Refusal refusal() const { return m_refusal; }
    // The body read so far; the whole body once finished() came unrefused.
    const QByteArray &body() const { return m_body; }

signals:
    void finished();

private:
    void headArrived();
    void take();
    void refuse(Refusal refusal);
    void replyFinished();

    QNetworkReply *m_reply;
    Limits m_limits;
    QByteArray m_body;
    QTimer *m_deadline = nullptr;
    QTimer *m_idle = nullptr;
    RateFloor *m_floor = nullptr;
    Refusal m_refusal = Refusal::none;
    bool m_ended = false;
};
