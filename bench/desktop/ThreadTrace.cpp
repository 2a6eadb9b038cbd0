#include "ThreadTrace.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <vector>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace desk {

namespace {

using ProcessMeter::ThreadTimes;

struct Followed
{
    ThreadTimes first; // at the start, or zero for a thread that started later
    ThreadTimes last;  // at the end, or at its own end
    qint64 extraRuns = 0; // times it was put on a CPU only because of a stop of ours
    bool started = false;
    bool ended = false;
};

// One ptrace stop, as waitid() tells it.
struct Stop
{
    pid_t tid = 0;
    int event = 0;  // PTRACE_EVENT_*, or 0 for a signal the thread was about to take
    int signal = 0;
};

// The next stop of a followed thread, if one is waiting. Only stops are
// asked for: the bench's other children (the X servers, the program itself
// when it ends) are left to whoever waits for them.
bool nextStop(Stop *stop)
{
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_ALL, 0, &info, WSTOPPED | __WALL | WNOHANG) != 0 || info.si_pid == 0)
            return false;
        if (info.si_code != CLD_TRAPPED)
            continue; // a child of the bench stopped by a signal: not one of ours
        stop->tid = info.si_pid;
        stop->event = info.si_status >> 8;
        stop->signal = info.si_status & 0xff;
        return true;
    }
}

class Tracer
{
public:
    explicit Tracer(pid_t pid)
        : m_pid(pid)
    {
    }

    // Follows every thread there is. Threads an unfollowed thread makes
    // while this runs are found by looking again until no new one shows.
    bool attach()
    {
        for (bool found = true; found;) {
            found = false;
            for (const auto &[tid, times] : ProcessMeter::threads(m_pid)) {
                if (m_threads.count(tid))
                    continue;
                if (::ptrace(PTRACE_SEIZE, pid_t(tid), nullptr,
                             reinterpret_cast<void *>(long(PTRACE_O_TRACEEXIT | PTRACE_O_TRACECLONE)))
                    != 0) {
                    // Not allowed at all: nothing is followed. Once some
                    // thread is, a refusal means the thread was made by a
                    // followed one meanwhile: it is followed already and
                    // shows up with its first stop.
                    if (m_threads.empty() && errno != ESRCH)
                        return false;
                    continue;
                }
                found = true;
                Followed &followed = m_threads[tid];
                // Read after the attach: nothing between the two goes uncounted.
                if (!ProcessMeter::thread(m_pid, tid, &followed.first))
                    followed.first = times;
                followed.last = followed.first;
            }
        }
        return !m_threads.empty();
    }

    // Answers every stop waiting; reaps the threads that ended.
    void serve()
    {
        Stop stop;
        while (nextStop(&stop)) {
            Followed &followed = entry(stop.tid);
            switch (stop.event) {
            case PTRACE_EVENT_EXIT:
                // Its last counts, read before it goes on to end.
                ProcessMeter::thread(m_pid, stop.tid, &followed.last);
                followed.ended = true;
                if (stop.tid == m_pid)
                    m_processEnded = true;
                else
                    m_ending.insert(stop.tid);
                ::ptrace(PTRACE_CONT, stop.tid, nullptr, nullptr);
                break;
            case PTRACE_EVENT_CLONE: {
                unsigned long made = 0;
                if (::ptrace(PTRACE_GETEVENTMSG, stop.tid, nullptr, &made) == 0)
                    entry(pid_t(made));
                ++followed.extraRuns;
                ::ptrace(PTRACE_CONT, stop.tid, nullptr, nullptr);
                break;
            }
            default:
                // A new thread's first stop, or a signal passed on.
                ++followed.extraRuns;
                ::ptrace(PTRACE_CONT, stop.tid, nullptr,
                         reinterpret_cast<void *>(long(stop.event == 0 ? stop.signal : 0)));
                break;
            }
        }
        for (auto it = m_ending.begin(); it != m_ending.end();)
            it = gone(*it) ? m_ending.erase(it) : std::next(it);
    }

    // Threads that ended without a stop at their end (killed with the rest
    // of the process when one of its threads ends it): read as they lie
    // dead, then let go like the others.
    void sweep()
    {
        for (auto &[tid, followed] : m_threads) {
            if (followed.ended || !exited(pid_t(tid)))
                continue;
            ProcessMeter::thread(m_pid, tid, &followed.last);
            followed.ended = true;
            if (tid == m_pid)
                m_processEnded = true;
            else
                m_ending.insert(pid_t(tid));
        }
        serve();
    }

    // The counts of the threads alive now.
    void readLast()
    {
        for (auto &[tid, followed] : m_threads) {
            // One that cannot be read and has not ended keeps its last reading.
            if (!followed.ended && !ProcessMeter::thread(m_pid, tid, &followed.last) && exited(pid_t(tid)))
                followed.ended = true;
        }
    }

    // Lets every thread go: each is stopped once more (a stop only detach
    // needs, after the counts were read) and detached.
    void detach()
    {
        serve();
        std::set<pid_t> holding;
        for (const auto &[tid, followed] : m_threads) {
            if (!followed.ended && ::ptrace(PTRACE_INTERRUPT, pid_t(tid), nullptr, nullptr) == 0)
                holding.insert(pid_t(tid));
        }
        QElapsedTimer waited;
        waited.start();
        while (!holding.empty() && waited.elapsed() < 5000) {
            Stop stop;
            if (!nextStop(&stop)) {
                for (auto it = holding.begin(); it != holding.end();)
                    it = gone(*it) ? holding.erase(it) : std::next(it);
                ::usleep(1000);
                continue;
            }
            if (stop.event == PTRACE_EVENT_CLONE) {
                unsigned long made = 0;
                if (::ptrace(PTRACE_GETEVENTMSG, stop.tid, nullptr, &made) == 0)
                    holding.insert(pid_t(made));
            }
            ::ptrace(PTRACE_DETACH, stop.tid, nullptr, reinterpret_cast<void *>(long(stop.event == 0 ? stop.signal : 0)));
            holding.erase(stop.tid);
        }
        serve(); // threads that ended meanwhile are let go
    }

    ProcessMeter::Activity activity() const
    {
        ProcessMeter::Activity activity;
        std::vector<std::pair<qint64, QString>> woke;
        for (const auto &[tid, followed] : m_threads) {
            const qint64 runs = std::max<qint64>(0, followed.last.slices - followed.first.slices - followed.extraRuns);
            activity.wakeUps += runs;
            ++activity.threadsSeen;
            if (followed.ended) {
                ++activity.threadsEnded;
                activity.endedWakeUps += runs;
            }
            if (runs > 0) {
                const QString name = followed.last.name.isEmpty() ? followed.first.name : followed.last.name;
                woke.emplace_back(runs, QStringLiteral("%1 (%2%3%4)")
                                            .arg(name)
                                            .arg(tid)
                                            .arg(followed.started ? QStringLiteral(", started") : QString())
                                            .arg(followed.ended ? QStringLiteral(", ended") : QString()));
            }
        }
        std::sort(woke.begin(), woke.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList parts;
        for (const auto &[runs, name] : woke)
            parts << QStringLiteral("%1: %2").arg(name).arg(runs);
        activity.busiest = parts.join(QStringLiteral(", "));
        activity.processEnded = m_processEnded;
        return activity;
    }

private:
    // Whether a followed thread has ended, leaving it as it is.
    bool exited(pid_t tid) const
    {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(tid), &info, WEXITED | __WALL | WNOHANG | WNOWAIT) != 0)
            return true;
        return info.si_pid != 0;
    }

    // Whether a followed thread has ended. A followed thread that ended
    // waits for its follower to let it go: it is reaped here, but the first
    // thread, whose end is the parent's to take.
    bool gone(pid_t tid) const
    {
        siginfo_t info{};
        const int options = WEXITED | __WALL | WNOHANG | (tid == m_pid ? WNOWAIT : 0);
        if (::waitid(P_PID, id_t(tid), &info, options) != 0)
            return true;
        return info.si_pid != 0;
    }

    // A thread seen first at a stop started while followed: all it ran counts.
    Followed &entry(pid_t tid)
    {
        const auto found = m_threads.find(tid);
        if (found != m_threads.end())
            return found->second;
        Followed &followed = m_threads[tid];
        followed.started = true;
        return followed;
    }

    const pid_t m_pid;
    std::map<qint64, Followed> m_threads;
    std::set<pid_t> m_ending;
    bool m_processEnded = false;
};

} // namespace

ThreadTrace::ThreadTrace(qint64 pid)
    : m_pid(pid_t(pid))
{
    m_thread = std::thread([this] { run(); });
    while (!m_attached.load())
        std::this_thread::yield();
}

ThreadTrace::~ThreadTrace()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

ProcessMeter::Activity ThreadTrace::finish()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_activity;
}

void ThreadTrace::run()
{
    const qint64 startCpuNs = ProcessMeter::processCpuNs(m_pid);
    Tracer tracer(m_pid);
    if (tracer.attach()) {
        m_attached = true;
        for (int turn = 1; !m_stop.load(); ++turn) {
            tracer.serve();
            if (turn % 50 == 0)
                tracer.sweep();
            ::usleep(1000);
        }
        tracer.sweep();
        const qint64 endCpuNs = ProcessMeter::processCpuNs(m_pid);
        tracer.readLast();
        tracer.detach();
        m_activity = tracer.activity();
        m_activity.cpuMs = startCpuNs >= 0 && endCpuNs >= 0 ? double(endCpuNs - startCpuNs) / 1e6 : -1;
        return;
    }
    // Not allowed to follow: samples of /proc.
    ProcessMeter::ThreadLedger ledger(ProcessMeter::threads(m_pid));
    m_attached = true;
    while (!m_stop.load()) {
        ::usleep(20000);
        ledger.sample(ProcessMeter::threads(m_pid));
    }
    const qint64 endCpuNs = ProcessMeter::processCpuNs(m_pid);
    m_activity = ledger.activity();
    if (startCpuNs >= 0 && endCpuNs >= 0)
        m_activity.cpuMs = double(endCpuNs - startCpuNs) / 1e6;
    m_activity.processEnded = endCpuNs < 0;
}

} // namespace desk
