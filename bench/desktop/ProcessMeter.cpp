#include "ProcessMeter.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <ctime>
#include <vector>

namespace desk::ProcessMeter {

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double statusMb(qint64 pid, const QByteArray &field)
{
    for (const QByteArray &line : readAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

double residentMb(qint64 pid)
{
    return statusMb(pid, QByteArrayLiteral("VmRSS:"));
}

double peakResidentMb(qint64 pid)
{
    return statusMb(pid, QByteArrayLiteral("VmHWM:"));
}

bool thread(qint64 pid, qint64 tid, ThreadTimes *times)
{
    const QString folder = QStringLiteral("/proc/%1/task/%2/").arg(pid).arg(tid);
    // schedstat: nanoseconds on a CPU, nanoseconds waiting, times run.
    const QList<QByteArray> fields = readAll(folder + QStringLiteral("schedstat")).trimmed().split(' ');
    if (fields.size() < 3)
        return false;
    times->name = QString::fromUtf8(readAll(folder + QStringLiteral("comm")).trimmed());
    times->cpuNs = fields.at(0).toLongLong();
    times->slices = fields.at(2).toLongLong();
    return true;
}

std::map<qint64, ThreadTimes> threads(qint64 pid)
{
    std::map<qint64, ThreadTimes> result;
    for (const QString &tid : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadTimes times;
        if (thread(pid, tid.toLongLong(), &times))
            result[tid.toLongLong()] = times;
    }
    return result;
}

qint64 processCpuNs(qint64 pid)
{
    clockid_t clock{};
    timespec now{};
    if (::clock_getcpuclockid(pid_t(pid), &clock) != 0 || ::clock_gettime(clock, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

ThreadLedger::ThreadLedger(const std::map<qint64, ThreadTimes> &start)
{
    for (const auto &[tid, times] : start)
        m_entries[tid] = Entry{times, times, false, false};
}

void ThreadLedger::sample(const std::map<qint64, ThreadTimes> &now)
{
    // No thread at all: /proc could not be read this time, or the process is
    // gone, which its CPU clock tells. Nothing is concluded from it.
    if (now.empty())
        return;
    for (auto &[tid, entry] : m_entries) {
        const auto seen = now.find(tid);
        if (seen == now.end())
            entry.ended = true;
        else if (!entry.ended)
            entry.last = seen->second;
    }
    for (const auto &[tid, times] : now) {
        if (!m_entries.count(tid))
            m_entries[tid] = Entry{ThreadTimes{times.name, 0, 0}, times, true, false};
    }
}

Activity ThreadLedger::activity() const
{
    Activity activity;
    std::vector<std::pair<qint64, QString>> woke;
    for (const auto &[tid, entry] : m_entries) {
        const qint64 exitRun = entry.ended ? 1 : 0;
        const qint64 slices = entry.last.slices - entry.first.slices + exitRun;
        activity.wakeUps += slices;
        activity.endedWakeUps += entry.ended ? slices : 0;
        activity.cpuMs += double(entry.last.cpuNs - entry.first.cpuNs) / 1e6;
        ++activity.threadsSeen;
        activity.threadsEnded += entry.ended ? 1 : 0;
        if (slices > 0) {
            const QString name = entry.last.name.isEmpty() ? entry.first.name : entry.last.name;
            woke.emplace_back(slices, QStringLiteral("%1 (%2%3%4)")
                                          .arg(name)
                                          .arg(tid)
                                          .arg(entry.startedDuring ? QStringLiteral(", started") : QString())
                                          .arg(entry.ended ? QStringLiteral(", ended") : QString()));
        }
    }
    std::sort(woke.begin(), woke.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    for (const auto &[slices, name] : woke)
        parts << QStringLiteral("%1: %2").arg(name).arg(slices);
    activity.busiest = parts.join(QStringLiteral(", "));
    activity.exact = false;
    return activity;
}

} // namespace desk::ProcessMeter
