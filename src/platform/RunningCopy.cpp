#include "platform/RunningCopy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray reopenMessage = QByteArrayLiteral("reopen\n");
const QByteArray reopenAnswer = QByteArrayLiteral("shown\n");

// How long a later start waits for a quitting copy to let go of the socket.
constexpr int leavingWaitMs = 10000;

// An advisory lock on a file beside the socket, held while it lives. The
// kernel lets go of it when its holder ends in any way, so nothing is ever
// stale, and nothing is written to the file (no wait for the disk on the way
// to the first window). The file stays: removing it would let a later start
// lock a new file while an earlier one still waits on the old.
class StartLock
{
public:
    StartLock(const QString &path, int timeoutMs)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0)
            return;
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return;
            QThread::msleep(20);
        }
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

    bool isHeld() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace

RunningCopy::RunningCopy(QString socketPath, QObject *parent) : QObject(parent), m_path(std::move(socketPath)) {}

RunningCopy::~RunningCopy()
{
    // close() removes the socket file, so the next start finds no one.
    if (m_server)
        m_server->close();
}

QString RunningCopy::defaultSocketPath()
{
    // Qt checks that the runtime directory belongs to the user and is 0700.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath() + QStringLiteral("/velmorax-") + qEnvironmentVariable("USER");
    return runtime + QStringLiteral("/velmorax/velmorax.socket");
}

RunningCopy::Role RunningCopy::claim(int replyTimeoutMs)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("cannot make the private folder %1").arg(folder);
        return Role::withoutChannel;
    }
    // Two starts at once: the lock makes "nobody there, so listen" one step.
    const StartLock lock(m_path + QStringLiteral(".lock"), leavingWaitMs + replyTimeoutMs);
    if (!lock.isHeld()) {
        m_error = QStringLiteral("another start holds %1.lock").arg(m_path);
        return Role::unanswered;
    }
    QDeadlineTimer leavingDeadline(leavingWaitMs);
    for (;;) {
        switch (contactRunningCopy(replyTimeoutMs)) {
        case Contact::answered:
            return Role::handedOver;
        case Contact::silent:
            m_error = QStringLiteral("a running Velmorax holds %1 but does not answer").arg(m_path);
            return Role::unanswered;
        case Contact::leaving:
            // The running copy is quitting: take over once it has gone.
            if (leavingDeadline.hasExpired()) {
                m_error = QStringLiteral("a quitting Velmorax still holds %1").arg(m_path);
                return Role::unanswered;
            }
            QThread::msleep(100);
            continue;
        case Contact::none:
            return listen() ? Role::first : Role::withoutChannel;
        }
    }
}

RunningCopy::Contact RunningCopy::contactRunningCopy(int replyTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(replyTimeoutMs)) {
        // No socket, or one nobody listens on (its copy crashed).
        return socket.error() == QLocalSocket::SocketTimeoutError ? Contact::silent : Contact::none;
    }
    socket.write(reopenMessage);
    socket.flush();
    // Only as much of the reply as the answer has is ever read: whatever
    // holds the socket, a flood of bytes is not taken in.
    QByteArray reply;
    QDeadlineTimer deadline(replyTimeoutMs);
    while (!reply.contains('\n') && reply.size() < reopenAnswer.size()) {
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return Contact::leaving;
        if (deadline.hasExpired())
            return Contact::silent;
        if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            || socket.state() != QLocalSocket::ConnectedState)
            reply += socket.read(reopenAnswer.size() - reply.size());
    }
    return reply.startsWith(reopenAnswer) ? Contact::answered : Contact::leaving;
}

bool RunningCopy::listen()
{
    // Whatever is at the path answered nobody: it is left from a crash.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(m_path, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &RunningCopy::answer);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // A copy on its way out answers no one: its successor takes over.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_server)
                m_server->close();
        });
    }
    return true;
}

void RunningCopy::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One fixed message; anything else is closed unanswered.
            if (socket->bytesAvailable() < reopenMessage.size())
                return;
            const QByteArray message = socket->read(reopenMessage.size());
            if (message != reopenMessage) {
                socket->disconnectFromServer();
                return;
            }
            socket->write(reopenAnswer);
            socket->flush();
            socket->disconnectFromServer();
            emit reopenRequested();
        });
    }
}
