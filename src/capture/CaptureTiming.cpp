#include "capture/CaptureTiming.h"

#include <atomic>
#include <chrono>

Q_LOGGING_CATEGORY(lcCaptureTiming, "velmorax.capture.timing", QtWarningMsg)

namespace {

std::atomic<qint64> startNs{0};

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

namespace CaptureTiming {

void start()
{
    if (!lcCaptureTiming().isDebugEnabled())
        return;
    startNs = nowNs();
    qCDebug(lcCaptureTiming, "asked for");
}

void mark(const char *step)
{
    if (!lcCaptureTiming().isDebugEnabled())
        return;
    qCDebug(lcCaptureTiming, "%s: %.1f ms", step, double(nowNs() - startNs.load()) / 1e6);
}

} // namespace CaptureTiming
