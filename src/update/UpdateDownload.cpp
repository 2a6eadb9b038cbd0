#include "update/UpdateDownload.h"

#include "platform/MemoryPolicy.h"
#include "platform/NetworkFailure.h"
#include "platform/RateFloor.h"
#include "platform/WriteFailure.h"
#include "update/RedirectTrail.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Bytes taken from the reply, written and hashed at a time.
constexpr qint64 kChunkBytes = 1024 * 1024;

// One download, run on the download's thread from begin() to the report.
class Transfer : public QObject
{
public:
    using Report = std::function<void(const UpdateDownload::Outcome &)>;

    Transfer(UpdateDownload::Request request, Report report)
        : m_request(std::move(request)), m_report(std::move(report))
    {
    }

    void begin();
    // Ends the download from this side, with result and reason.
    void stop(UpdateDownload::Result result, const QString &reason = {});

private:
    QString partPath() const { return m_request.path + QStringLiteral(".part"); }
    void take();
    void replyFinished();
    void end(const UpdateDownload::Outcome &outcome);
    void tearDown();

    UpdateDownload::Request m_request;
    Report m_report;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    RateFloor *m_floor = nullptr;
    QTimer *m_idle = nullptr;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<RedirectTrail> m_trail;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_chunk;
    qint64 m_received = 0;
    // Why this side ended the download, once it did.
    std::optional<UpdateDownload::Outcome> m_stopped;
    std::optional<UpdateDownload::Outcome> m_outcome;
};

void Transfer::begin()
{
    m_file = std::make_unique<QFile>(partPath());
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        end({UpdateDownload::Result::failed, m_file->errorString(), {}, 0});
        return;
    }
    m_chunk.resize(kChunkBytes);

    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_request.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // HTTP/2 keeps granting the server room for its stream whatever the
    // reply has buffered; HTTP/1.1 stops reading the socket once the read
    // buffer is full, and the server waits.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(UpdateDownload::readAheadBytes);
    m_floor = new RateFloor(m_request.minimumBytes, std::chrono::milliseconds(m_request.rateWindowMs), this);
    QObject::connect(m_floor, &RateFloor::tooSlow, this, [this] { stop(UpdateDownload::Result::tooSlow); });
    // The idle time-out is kept here rather than as the request's transfer
    // time-out, which ends the reply as if it had been cancelled: a server
    // that goes quiet ends the download with a result that says so.
    if (m_request.idleTimeoutMs > 0) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        m_idle->setInterval(m_request.idleTimeoutMs);
        QObject::connect(m_idle, &QTimer::timeout, this, [this] { stop(UpdateDownload::Result::timedOut); });
        m_idle->start();
        const auto moved = [this] {
            if (!m_stopped && !m_outcome)
                m_idle->start();
        };
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, this, moved);
        QObject::connect(m_reply, &QNetworkReply::readyRead, this, moved);
    }

    // A redirect back to an address already asked is a loop, given up at
    // its first turn (the network layer would end it with no answer).
    m_trail = std::make_unique<RedirectTrail>(m_request.url);
    QObject::connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
        if (!m_request.redirectAllowed || !m_request.redirectAllowed(target))
            stop(UpdateDownload::Result::redirectRefused);
        else if (!m_trail->follow(target))
            stop(UpdateDownload::Result::connectionFailed,
                 NetworkFailure::reason(QNetworkReply::TooManyRedirectsError, RedirectTrail::loopText(),
                                        QStringLiteral("the server")));
        else
            emit m_reply->redirectAllowed();
    });
    QObject::connect(m_reply, &QNetworkReply::readyRead, this, [this] { take(); });
    QObject::connect(m_reply, &QNetworkReply::finished, this, [this] { replyFinished(); });
}

void Transfer::stop(UpdateDownload::Result result, const QString &reason)
{
    if (m_stopped || m_outcome)
        return;
    m_stopped = UpdateDownload::Outcome{result, reason, {}, 0};
    if (m_reply && m_reply->isRunning())
        m_reply->abort(); // finishes the reply at once: replyFinished() ends the download
    else
        end(*m_stopped);
}

void Transfer::take()
{
    while (!m_stopped && !m_outcome) {
        const qint64 count = m_reply->read(m_chunk.data(), m_chunk.size());
        if (count <= 0)
            return;
        // Every byte the server sent counts, so an answer without end stops
        // at the limit, having brought no more than the limit.
        m_received += count;
        if (m_received > m_request.limit) {
            stop(UpdateDownload::Result::tooLarge);
            return;
        }
        if (m_file->write(m_chunk.constData(), count) != count) {
            stop(UpdateDownload::Result::failed, WriteFailure::reason(*m_file));
            return;
        }
        m_hash.addData(QByteArrayView(m_chunk.constData(), count));
        m_floor->add(count);
    }
}

void Transfer::replyFinished()
{
    take();
    if (m_stopped) {
        end(*m_stopped);
        return;
    }
    // A failure of the connection itself comes first, even with a status
    // line (a redirect loop ends with whatever status came last); any other
    // reply with an HTTP status is judged by it (a 404 also carries an
    // error).
    const QNetworkReply::NetworkError error = m_reply->error();
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool transportFailure = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!transportFailure && code.isValid() && (code.toInt() < 200 || code.toInt() > 299)) {
        end({UpdateDownload::Result::badStatus, {}, {}, 0});
        return;
    }
    if (error != QNetworkReply::NoError) {
        end({UpdateDownload::Result::connectionFailed,
             NetworkFailure::reason(m_reply->error(), m_reply->errorString(), QStringLiteral("the server")), {}, 0});
        return;
    }
    // Only http(s) is ever fetched here: an answer without a status did not
    // come from an HTTP server.
    if (!code.isValid()) {
        end({UpdateDownload::Result::badStatus, {}, {}, 0});
        return;
    }
    end({UpdateDownload::Result::complete, {}, {}, 0});
}

void Transfer::end(const UpdateDownload::Outcome &ended)
{
    if (m_outcome)
        return;
    if (m_floor)
        m_floor->stop();
    if (m_idle)
        m_idle->stop();
    UpdateDownload::Outcome outcome = ended;
    outcome.bytes = m_received;
    outcome.sha256 = QString::fromLatin1(m_hash.result().toHex());
    if (m_file && m_file->isOpen()) {
        // The file takes every write at once (unbuffered); a close that
        // fails still loses bytes.
        m_file->close();
        if (outcome.result == UpdateDownload::Result::complete && m_file->error() != QFileDevice::NoError)
            outcome = {UpdateDownload::Result::failed, m_file->errorString(), outcome.sha256, m_received};
    }
    const QString expected = m_request.expectedSha256;
    if (outcome.result == UpdateDownload::Result::complete && !expected.isEmpty() && outcome.sha256 != expected)
        outcome.result = UpdateDownload::Result::digestMismatch;
    if (outcome.result == UpdateDownload::Result::complete) {
        QFile part(partPath());
        if (!part.rename(m_request.path))
            outcome = {UpdateDownload::Result::failed, part.errorString(), outcome.sha256, m_received};
    }
    if (outcome.result != UpdateDownload::Result::complete)
        QFile::remove(partPath());
    m_outcome = outcome;
    // The reply is inside its own signal here: it goes on the next turn.
    QMetaObject::invokeMethod(this, [this] { tearDown(); }, Qt::QueuedConnection);
}

void Transfer::tearDown()
{
    // The manager takes its connection and its own thread with it.
    delete m_network;
    m_network = nullptr;
    m_reply = nullptr;
    // Their timers belong to this thread, which ends below.
    delete m_floor;
    m_floor = nullptr;
    delete m_idle;
    m_idle = nullptr;
    m_file.reset();
    m_chunk = QByteArray();
    // What the transfer's buffers took goes back to the system now, not
    // when some later work happens to trim the heaps.
    MemoryPolicy::releaseFreeMemory();
    m_report(*m_outcome);
    QThread::currentThread()->quit();
}

} // namespace

UpdateDownload::UpdateDownload(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<UpdateDownload::Outcome>();
}

UpdateDownload::~UpdateDownload()
{
    if (m_thread) {
        stop();
        endThread();
    }
}

void UpdateDownload::start(const Request &request)
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Update download"));
    auto *transfer = new Transfer(request, [this](const Outcome &outcome) {
        // This object waits for the thread before it goes, so it is there.
        QMetaObject::invokeMethod(this, [this, outcome] { transferEnded(outcome); }, Qt::QueuedConnection);
    });
    transfer->moveToThread(m_thread);
    m_transfer = transfer;
    m_thread->start();
    QMetaObject::invokeMethod(transfer, [transfer] { transfer->begin(); }, Qt::QueuedConnection);
}

void UpdateDownload::stop()
{
    if (!m_transfer)
        return;
    auto *transfer = static_cast<Transfer *>(m_transfer);
    QMetaObject::invokeMethod(transfer, [transfer] { transfer->stop(Result::stopped); }, Qt::QueuedConnection);
}

void UpdateDownload::transferEnded(const Outcome &outcome)
{
    if (!m_thread)
        return;
    endThread();
    emit finished(outcome);
}

void UpdateDownload::endThread()
{
    // The transfer quits its thread once it has reported (or, on the way
    // out, once it has stopped); then nothing of it runs any more.
    m_thread->wait();
    delete m_transfer;
    m_transfer = nullptr;
    delete m_thread;
    m_thread = nullptr;
}
