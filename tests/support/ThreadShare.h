#pragma once

#include <QtGlobal>

namespace testsupport {

// What the thread that made the object (the main thread) and the rest of
// this process did while the object lived: processor time and bytes handed
// to write(). Neither grows with how busy the machine is, so a test can ask
// where work ran without timing it. Child processes are not counted.
// Made and asked on the same thread.
class ThreadShare
{
public:
    ThreadShare();

    qint64 mainCpuNs() const;
    qint64 otherCpuNs() const;
    qint64 mainWrittenBytes() const;
    qint64 otherWrittenBytes() const;

    // For a message: "main thread 12 ms, 0 KiB written; other threads ...".
    QString summary() const;

    // The calling thread's processor time in nanoseconds, and the bytes it
    // has written (-1 when unknown).
    static qint64 threadCpuNs();
    static qint64 threadWrittenBytes();
    static qint64 processCpuNs();
    static qint64 processWrittenBytes();

private:
    qint64 m_mainCpu;
    qint64 m_processCpu;
    qint64 m_mainWritten;
    qint64 m_processWritten;
};

} // namespace testsupport
