#pragma once

#include <QString>

#include <map>

namespace desk {

// What the kernel says about a running process, read from /proc.
namespace ProcessMeter {

// Resident memory now (VmRSS) and at its peak (VmHWM), in MB; -1 when unknown.
double residentMb(qint64 pid);
double peakResidentMb(qint64 pid);

struct ThreadTimes
{
    QString name;
    qint64 cpuNs = 0;  // time on a CPU
    qint64 slices = 0; // times it was put on a CPU: each wake-up is one
};

// Every thread of the process by thread id.
std::map<qint64, ThreadTimes> threads(qint64 pid);

struct Activity
{
    qint64 wakeUps = 0;
    double cpuMs = 0;
    QString busiest; // "name: n wake-ups, ..." for the threads that woke
};

// What happened between two samples. A thread that started in between counts
// whole; one that ended in between is missing from the second sample and
// counts only through what its start had already shown (nothing).
Activity between(const std::map<qint64, ThreadTimes> &before, const std::map<qint64, ThreadTimes> &after);

} // namespace ProcessMeter

} // namespace desk
