#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace testsupport {

// The most this process held in memory while the object lived, read every
// 2 ms on a thread of its own: memory that a busy main thread holds for a
// moment and lets go is seen too.
class ResidentPeak
{
public:
    ResidentPeak();
    ~ResidentPeak();
    ResidentPeak(const ResidentPeak &) = delete;
    ResidentPeak &operator=(const ResidentPeak &) = delete;

    // Stops sampling; the peak in bytes.
    qint64 end();
    // The peak so far, in bytes, sampling on.
    qint64 peak() const { return m_peak.load(); }

    // What this process holds in memory now, in bytes (-1 when unknown).
    static qint64 residentBytes();

private:
    std::atomic<bool> m_done = false;
    std::atomic<qint64> m_peak = 0;
    std::thread m_sampler;
};

} // namespace testsupport
