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
// One thread of the process; false when it is gone.
bool thread(qint64 pid, qint64 tid, ThreadTimes *times);
// The CPU time of the whole process in nanoseconds, what its threads that
// ended ran included (its CPU clock); -1 when it is gone.
qint64 processCpuNs(qint64 pid);

struct Activity
{
    qint64 wakeUps = 0;
    double cpuMs = 0;
    int threadsSeen = 0;  // alive at the start or started after it
    int threadsEnded = 0; // of those, gone before the end
    qint64 endedWakeUps = 0; // the wake-ups of the threads that ended
    QString busiest; // "name (tid): n, ..." for the threads that woke; "ended" marks exits
    // False when the counts come from samples: a thread that ended counts
    // what its last sample showed and one wake-up for its end.
    bool exact = true;
    bool processEnded = false; // the process itself ended in between
};

// Every thread a process had over a stretch of time, from samples of /proc.
// Only the threads alive at the end are in the last sample, so one that ended
// in between would go uncounted if just the first and last were compared: the
// ledger keeps each thread's first and last sample instead. A thread gone
// from a sample ran once more to end after the last sample that showed it,
// so it counts one wake-up more than its samples show: what it did between
// that sample and its end is not seen, nor is a thread that starts and ends
// between two samples. ThreadTrace counts those; it falls back on this where
// ptrace is not allowed.
class ThreadLedger
{
public:
    explicit ThreadLedger(const std::map<qint64, ThreadTimes> &start);

    void sample(const std::map<qint64, ThreadTimes> &now);
    Activity activity() const;

private:
    struct Entry
    {
        ThreadTimes first;
        ThreadTimes last;
        bool startedDuring = false;
        bool ended = false;
    };
    std::map<qint64, Entry> m_entries;
};

} // namespace ProcessMeter

} // namespace desk
