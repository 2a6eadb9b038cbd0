/*
 * Drives the test X server through the xrandr and xdotool command-line tools. setMonitor and
 * deleteMonitor go through one helper that waits a bounded time, and pointAt runs xdotool
 * directly. shown only formats a rectangle for messages.
 */
#include "support/RandrMonitors.h"

#include "support/GenerousWaits.h"

#include <QProcess>
#include <QStringList>

namespace testsupport {

namespace {

// Counts as success only a start, a finish within the wait and exit code 0; a missing program or a
// time-out gives false.
bool xrandr(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(VELMORAX_TEST_WAIT_MS) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

bool setMonitor(const QString &name, const QRect &rect, bool takesOutput)
{
    // Width/millimetres x height/millimetres + x + y, at 96 pixels an inch.
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(rect.width())
                                 .arg(rect.width() * 254 / 960)
                                 .arg(rect.height())
                                 .arg(rect.height() * 254 / 960)
                                 .arg(rect.x())
                                 .arg(rect.y());
    // The last argument names the output the monitor takes, the one named screen, or none for a
    // monitor without one.
    return xrandr({QStringLiteral("--setmonitor"), name, geometry,
                   takesOutput ? QStringLiteral("screen") : QStringLiteral("none")});
}

bool deleteMonitor(const QString &name)
{
    return xrandr({QStringLiteral("--delmonitor"), name});
}

bool pointAt(QPoint device)
{
    // execute answers -2 when xdotool cannot start and -1 when it crashes, so only a real exit
    // code 0 counts.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(device.x()), QString::number(device.y())})
        == 0;
}

QString shown(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace testsupport
