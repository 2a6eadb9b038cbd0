/*
 * Moves a ReleaseServer onto its own QThread: start moves it there, starts the thread and runs the
 * server's start() on it, blocking until that returns; stop runs the move back to the caller on
 * the server's thread, then ends the thread.
 */
#include "support/ReleaseServerThread.h"

namespace testsupport {

ReleaseServerThread::ReleaseServerThread()
    : m_server(std::make_unique<ReleaseServer>())
{
    m_thread.setObjectName(QStringLiteral("Release server"));
}

ReleaseServerThread::~ReleaseServerThread()
{
    stop();
}

bool ReleaseServerThread::start()
{
    // A second start while running answers false.
    if (m_thread.isRunning())
        return false;
    m_server->moveToThread(&m_thread);
    m_thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        m_server.get(), [this, &listening] { listening = m_server->start(); }, Qt::BlockingQueuedConnection);
    return listening;
}

void ReleaseServerThread::stop()
{
    if (!m_thread.isRunning())
        return;
    QThread *caller = QThread::currentThread();
    // moveToThread must run on the object's current thread, hence the blocking call.
    QMetaObject::invokeMethod(
        m_server.get(), [this, caller] { m_server->moveToThread(caller); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

} // namespace testsupport
