/*
 * Wraps a QNetworkReply so that its body is gathered under fixed limits. The constructor arms the
 * optional deadline, idle and rate-floor watchers and hooks the reply's head, data and finish
 * signals. take() drains available bytes into m_body, and any breached limit goes through
 * refuse(), which records the first reason, drops the body and aborts the reply. The finish that
 * follows lands in replyFinished(), which stops the watchers and emits finished() once.
 */
#include "platform/BoundedReply.h"

#include "platform/RateFloor.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

void BoundedReply::prepare(QNetworkRequest &request)
{
    // Forcing HTTP/1.1 is what lets the small read buffer below hold the server back.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

BoundedReply::BoundedReply(QNetworkReply *reply, const Limits &limits)
    : QObject(reply), m_reply(reply), m_limits(limits)
{
    // Caps what the reply holds unread at 64 KiB, so take() receives the body in bounded steps.
    m_reply->setReadBufferSize(readAheadBytes);
    if (m_limits.deadline.count() > 0) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] { refuse(Refusal::pastDeadline); });
        m_deadline->start(m_limits.deadline);
    }
    if (m_limits.idleTimeout.count() > 0) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, [this] { refuse(Refusal::timedOut); });
        m_idle->start(m_limits.idleTimeout);
        // Anything that moves, either way, starts the time-out again.
        const auto moved = [this] {
            // Once the reply has ended, late progress signals must not restart the stopped idle
            // timer.
            if (!m_ended)
                m_idle->start();
        };
        connect(m_reply, &QNetworkReply::uploadProgress, this, moved);
        connect(m_reply, &QNetworkReply::downloadProgress, this, moved);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, moved);
        connect(m_reply, &QNetworkReply::readyRead, this, moved);
    }
    if (m_limits.minimumBytes > 0 && m_limits.window.count() > 0) {
        m_floor = new RateFloor(m_limits.minimumBytes, m_limits.window, this);
        connect(m_floor, &RateFloor::tooSlow, this, [this] { refuse(Refusal::tooSlow); });
    }
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &BoundedReply::headArrived);
    connect(m_reply, &QNetworkReply::readyRead, this, &BoundedReply::take);
    connect(m_reply, &QNetworkReply::finished, this, &BoundedReply::replyFinished);
}

void BoundedReply::headArrived()
{
    // A length announced past the bound is refused before any of the body;
    // one within it is the room the body needs, taken at once rather than
    // grown into (growing can hold twice the body for a moment).
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return;
    const qint64 announced = length.toLongLong();
    if (announced > m_limits.maxBytes)
        refuse(Refusal::tooLarge);
    else if (announced > m_body.capacity())
        m_body.reserve(qsizetype(announced));
}

void BoundedReply::take()
{
    while (m_refusal == Refusal::none) {
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        // The check is written as a subtraction so the sum cannot overflow. For example, with
        // maxBytes 100 000 and 90 000 kept, a 10 001-byte piece is refused but a 10 000-byte piece
        // is taken.
        if (available > m_limits.maxBytes - m_body.size()) {
            refuse(Refusal::tooLarge);
            return;
        }
        const QByteArray piece = m_reply->read(available);
        // An empty read stops the loop rather than spinning on bytes the reply reports but does
        // not hand out.
        if (piece.isEmpty())
            return;
        m_body += piece;
        if (m_floor)
            m_floor->add(piece.size());
    }
}

void BoundedReply::refuse(Refusal refusal)
{
    // Only the first refusal counts, and none after the reply has ended, so a late timer cannot
    // mark a complete body as refused.
    if (m_refusal != Refusal::none || m_ended)
        return;
    m_refusal = refusal;
    // Nothing more is kept: the reply goes as it is.
    m_body = QByteArray();
    if (m_reply->isRunning())
        m_reply->abort(); // finishes the reply: replyFinished() reports
}

void BoundedReply::replyFinished()
{
    if (m_ended)
        return;
    // take() first drains the bytes still buffered when the reply finishes. m_ended is then set,
    // so a second finish or a later refusal is ignored.
    take();
    m_ended = true;
    if (m_deadline)
        m_deadline->stop();
    if (m_idle)
        m_idle->stop();
    if (m_floor)
        m_floor->stop();
    emit finished();
}
