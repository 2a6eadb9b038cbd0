#pragma once

#include "ProcessMeter.h"

#include <atomic>
#include <sys/types.h>
#include <thread>

namespace desk {

// Every time the threads of a process were put on a CPU from start to
// finish(), and the CPU time they took, threads that start or end in between
// included.
//
// /proc shows a thread's counts only while the thread lives, and the
// process's own figures there (/proc/<pid>/status) are its first thread's
// alone, so sampling loses what a thread did between the last look and its
// end, and all of a thread that starts and ends between two looks. So the
// process is followed with ptrace (the bench is its parent, which ptrace
// allows): a thread that ends stops once at its end, before the kernel lets
// it go, and its counts are read there; a thread that starts is counted from
// its first instruction. A stop puts the thread on a CPU once more when it
// goes on: the stops made for the count (a new thread's first, the one after
// it was made, a signal passed on) are taken off its count; the stop at its
// end is read before it goes on. CPU time is the process's own clock, which
// keeps what threads that ended ran, and also what the stops themselves
// cost the program (some tens of microseconds each). Where ptrace is not
// allowed, the counts come from samples every 20 ms instead, and exact is
// false.
//
// Everything ptrace does runs on a thread of this object's own (the one that
// attached is the only one that may ask); the caller's thread is free to do
// other work until finish().
class ThreadTrace
{
public:
    explicit ThreadTrace(qint64 pid);
    ~ThreadTrace();
    ThreadTrace(const ThreadTrace &) = delete;
    ThreadTrace &operator=(const ThreadTrace &) = delete;

    // Stops following (the process goes on as before) and gives the counts.
    ProcessMeter::Activity finish();

private:
    void run();

    const pid_t m_pid;
    std::atomic<bool> m_attached{false};
    std::atomic<bool> m_stop{false};
    ProcessMeter::Activity m_activity;
    std::thread m_thread;
};

} // namespace desk
