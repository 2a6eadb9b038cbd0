#pragma once

#include "support/ReleaseServer.h"

#include <QThread>

namespace testsupport {

// The stand-in release server on a thread of its own: the test's main thread
// then runs only the program's side, and an answer without end comes as fast
// as loopback carries it. Script the answers before start(); read what the
// server recorded only after stop(), when it is back on the main thread.
class ReleaseServerThread
{
public:
    ReleaseServerThread();
    ~ReleaseServerThread();
    ReleaseServerThread(const ReleaseServerThread &) = delete;
    ReleaseServerThread &operator=(const ReleaseServerThread &) = delete;

    ReleaseServer &server() { return *m_server; }
    // Listens on 127.0.0.1 from the server's thread; false when that failed.
    bool start();
    // Brings the server back to the calling thread and ends its own.
    void stop();

private:
    QThread m_thread;
    std::unique_ptr<ReleaseServer> m_server;
};

} // namespace testsupport
