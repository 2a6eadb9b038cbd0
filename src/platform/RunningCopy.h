#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one running copy of the program per user. The first copy listens on
// a local socket in a private folder of the user's runtime directory; a later
// start connects, asks the running copy to show itself, and ends.
//
// The running copy stops listening as soon as the application is about to
// quit, so a copy started to replace it (a restart) finds no one to hand over
// to and takes the socket. A socket left by a copy that crashed answers
// nobody and is replaced. Main thread only.
class RunningCopy : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        // This process holds the socket: it is the running copy.
        first,
        // A running copy took the request to show itself: this one ends.
        handedOver,
        // A copy holds the socket but answered nothing in time (or is still
        // quitting after the wait): this one ends; errorString() says why.
        unanswered,
        // The socket could not be made: this copy runs on its own, without
        // the channel; errorString() says why.
        withoutChannel,
    };

    // socketPath: the socket's full path; its folder is made private (0700).
    explicit RunningCopy(QString socketPath, QObject *parent = nullptr);
    ~RunningCopy() override;

    // "velmorax/velmorax.socket" in the user's runtime directory
    // ($XDG_RUNTIME_DIR, else Qt's private fallback folder).
    static QString defaultSocketPath();

    // Hands over to a running copy, or becomes the running copy. A copy that
    // is quitting is waited for (up to replyTimeoutMs plus a few seconds).
    Role claim(int replyTimeoutMs = 3000);
    QString errorString() const { return m_error; }
    QString socketPath() const { return m_path; }

signals:
    // A later start asked this copy to show itself.
    void reopenRequested();

private:
    enum class Contact { none, answered, leaving, silent };
    Contact contactRunningCopy(int replyTimeoutMs);
    bool listen();
    void answer();

    QString m_path;
    QString m_error;
    QLocalServer *m_server = nullptr;
};
