#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace bench {

// The shared desktop fixture: $VELMORAX_FIXTURES when it holds the file,
// else the fixtures folder beside the checkout (a few levels up for a
// worktree). Empty when neither has it.
inline QString fixturePath(const QString &sourceDir,
                           const QString &name = QStringLiteral("desktop-2880x1800.png"))
{
    const QString fromEnv = qEnvironmentVariable("VELMORAX_FIXTURES");
    if (!fromEnv.isEmpty() && QFileInfo::exists(fromEnv + QLatin1Char('/') + name))
        return fromEnv + QLatin1Char('/') + name;
    QDir dir(sourceDir);
    for (int level = 0; level < 4; ++level) {
        const QString candidate = dir.filePath(QStringLiteral("../shared/fixtures/") + name);
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
        if (!dir.cdUp())
            break;
    }
    return {};
}

// The middle value (the upper one of an even count); the list must not be empty.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value that `fraction` (0.99: the 99th percentile) of the values do not
// exceed (nearest rank); the list must not be empty.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::min(rank > 0 ? rank - 1 : 0, values.size() - 1)];
}

// Median of `runs` timings of `work`, in milliseconds.
inline double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace bench
