#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <poll.h>
#include <unistd.h>

namespace bench {

// Starts Xvfb with one screen of `screen` (e.g. "2880x1800x24") on a free
// display, which the server names through -displayfd; `extra` are further
// arguments (-noreset keeps a root picture after its painter disconnects).
// Returns ":N", or an empty string when the server did not start within 20 s.
inline QString startXvfb(QProcess *server, const QString &screen, const QStringList &extra = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const int writeEnd = fds[1];
    server->setProgram(QStringLiteral("Xvfb"));
    server->setArguments(QStringList{QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
                                     QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")}
                         + extra);
    server->setChildProcessModifier([writeEnd] { dup2(writeEnd, 3); });
    server->setProcessChannelMode(QProcess::MergedChannels);
    server->start();
    close(writeEnd);
    if (!server->waitForStarted(5000)) {
        close(fds[0]);
        return {};
    }
    QByteArray number;
    pollfd readable{fds[0], POLLIN, 0};
    QElapsedTimer timer;
    timer.start();
    while (!number.endsWith('\n') && timer.elapsed() < 20000) {
        if (poll(&readable, 1, 200) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1)
                break;
            number.append(c);
        }
    }
    close(fds[0]);
    number = number.trimmed();
    return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

} // namespace bench
