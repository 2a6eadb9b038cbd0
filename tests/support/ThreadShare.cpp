/*
 * Takes baselines of thread and process CPU time and of bytes written when constructed, and
 * reports what grew since. The figures for other threads are process totals minus the main
 * thread's share. Because the thread readings come from the calling thread, the object must be
 * asked on the thread that made it.
 */
#include "support/ThreadShare.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>

namespace testsupport {

namespace {

qint64 clockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds and nanoseconds become one count; 2 s and 5 ns give 2000000005.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// wchar of a /proc io file: every byte handed to write() and its kin.
qint64 writtenIn(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

ThreadShare::ThreadShare()
    : m_mainCpu(threadCpuNs()), m_processCpu(processCpuNs()), m_mainWritten(threadWrittenBytes()),
      m_processWritten(processWrittenBytes())
{
}

qint64 ThreadShare::threadCpuNs()
{
    return clockNs(CLOCK_THREAD_CPUTIME_ID);
}

qint64 ThreadShare::processCpuNs()
{
    return clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

qint64 ThreadShare::threadWrittenBytes()
{
    return writtenIn("/proc/thread-self/io");
}

qint64 ThreadShare::processWrittenBytes()
{
    return writtenIn("/proc/self/io");
}

qint64 ThreadShare::mainCpuNs() const
{
    return threadCpuNs() - m_mainCpu;
}

qint64 ThreadShare::otherCpuNs() const
{
    // Removing the main thread's delta from the process delta leaves the time spent by every other
    // thread since construction.
    return processCpuNs() - m_processCpu - mainCpuNs();
}

qint64 ThreadShare::mainWrittenBytes() const
{
    return threadWrittenBytes() - m_mainWritten;
}

qint64 ThreadShare::otherWrittenBytes() const
{
    // The same split for bytes written: the process delta minus the main thread's.
    return processWrittenBytes() - m_processWritten - mainWrittenBytes();
}

QString ThreadShare::summary() const
{
    return QStringLiteral("main thread %1 ms, %2 KiB written; other threads %3 ms, %4 KiB written")
        .arg(mainCpuNs() / 1000000)
        .arg(mainWrittenBytes() / 1024)
        .arg(otherCpuNs() / 1000000)
        .arg(otherWrittenBytes() / 1024);
}

} // namespace testsupport
