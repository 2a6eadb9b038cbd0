#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QThread;

// Brings one release package into a file away from the main thread: the
// request (through a network access manager of its own), the writes and the
// package's SHA-256 digest, taken as the bytes arrive, all run on a thread
// that belongs to this download.
//
// The reply reads at most readAheadBytes ahead of the file, so whatever the
// server sends (an answer without end, a fast link onto a slow disk) the
// download holds only that much, and the size limit counts every byte the
// server got to send. A server that trickles (a byte now and then keeps the
// idle time-out from firing) is given up under the request's rate floor,
// and one that goes quiet under its idle time-out.
// The main thread only hears how it ended.
//
// start() returns at once; a download that started ends with exactly one
// finished(), on the thread this object lives on. Whatever ends a download
// other than complete, no file of it is left. Destroying the object stops a
// download that still runs and waits for its thread.
class UpdateDownload : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QUrl url;
        // The package's final path; the bytes go to path + ".part" until the
        // download is complete.
        QString path;
        // The most bytes the answer may bring; one more stops the download.
        qint64 limit = 0;
        // The lower-case hex digest the package must have; an empty text
        // skips the check.
        QString expectedSha256;
        // Decides whether a redirect may be followed (runs on the
        // download's thread). None refuses every redirect.
        std::function<bool(const QUrl &)> redirectAllowed;
        // The download is given up when nothing arrives for this long
        // (Result::timedOut); 0 for never.
        int idleTimeoutMs = 60 * 1000;
        // ... and when a window of rateWindowMs brings some bytes but fewer
        // than minimumBytes (a server that trickles keeps the idle time-out
        // from ever firing). 0 in either: no floor.
        qint64 minimumBytes = 0;
        int rateWindowMs = 0;
    };

    enum class Result {
        // The package is at Request::path and has the expected digest.
        complete,
        // A redirect to an address redirectAllowed refused.
        redirectRefused,
        // An HTTP status outside 200 to 299, or an answer without a status.
        badStatus,
        // The answer grew past Request::limit.
        tooLarge,
        // The answer came slower than Request::minimumBytes a window.
        tooSlow,
        // Nothing arrived for Request::idleTimeoutMs, before the answer or
        // in the middle of it.
        timedOut,
        // The package's digest is not the expected one.
        digestMismatch,
        // The connection failed; reason says how, in plain words
        // (NetworkFailure::reason).
        connectionFailed,
        // The package could not be written or kept; reason is the system's
        // words.
        failed,
        // stop() was called.
        stopped,
    };

    struct Outcome
    {
        Result result = Result::failed;
        // Why it failed: see Result.
        QString reason;
        // The digest of the bytes received, 64 lower-case hex digits (also
        // for a mismatch).
        QString sha256;
        qint64 bytes = 0;
    };

    // How far the reply may read ahead of the file: a few MiB keep the
    // link busy without holding more than that.
    static constexpr qint64 readAheadBytes = 4 * 1024 * 1024;

    explicit UpdateDownload(QObject *parent = nullptr);
    ~UpdateDownload() override;

    // Starts the download; ignored while one runs.
    void start(const Request &request);
    // Ends a running download with Result::stopped.
    void stop();
    // True from start() until finished().
    bool isRunning() const { return m_thread != nullptr; }

signals:
    void finished(const UpdateDownload::Outcome &outcome);

private:
    void transferEnded(const Outcome &outcome);
    void endThread();

    QThread *m_thread = nullptr;
    QObject *m_transfer = nullptr; // lives on m_thread
};
