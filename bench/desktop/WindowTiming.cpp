#include "WindowTiming.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>

namespace desk {

namespace {

// Alike but for a blinking text cursor or the like: under 0.1% of the pixels differ.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const qint64 allowed = std::max<qint64>(64, qint64(a.width()) * a.height() / 1000);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((rowA[x] & 0xffffff) != (rowB[x] & 0xffffff) && ++differing > allowed)
                return false;
        }
    }
    return true;
}

} // namespace

Painted startAndPaint(DesktopX &x, Launched &process, const QString &title, int quietMs)
{
    x.pump(0);
    x.forgetDamage();
    Painted result;
    result.startNs = nowNs();
    process.start();
    const std::optional<DesktopX::Map> map = x.waitForMap(title, result.startNs, 30000);
    if (!map)
        fail(QStringLiteral("no window \"%1\" appeared within 30 s").arg(title));
    result.window = map->window;
    result.mapMs = msBetween(result.startNs, map->ns);

    struct State
    {
        qint64 reachedNs;
        QImage pixels;
    };
    std::vector<State> states;
    size_t scanned = 0;
    qint64 lastDamageNs = map->ns;
    bool grabDue = false;
    const qint64 deadline = nowNs() + 30000LL * 1000000;
    while (nowNs() < deadline) {
        x.pump(2);
        const std::vector<DesktopX::Damage> &damage = x.damage();
        for (; scanned < damage.size(); ++scanned) {
            if (damage[scanned].window == result.window) {
                lastDamageNs = damage[scanned].ns;
                grabDue = true;
            }
        }
        const qint64 now = nowNs();
        if (grabDue && now - lastDamageNs >= 8 * 1000000) {
            grabDue = false;
            QImage pixels = x.grab(result.window);
            if (!pixels.isNull() && (states.empty() || !alike(states.back().pixels, pixels)))
                states.push_back({lastDamageNs, std::move(pixels)});
        }
        if (!grabDue && now - lastDamageNs >= qint64(quietMs) * 1000000)
            break;
    }
    result.paintMs = msBetween(result.startNs, states.empty() ? map->ns : states.back().reachedNs);
    for (const State &state : states)
        result.stateMs.push_back(msBetween(result.startNs, state.reachedNs));
    return result;
}


std::vector<double> dragFrames(DesktopX &x, xcb_window_t window, QPoint from, QPoint reach, double *framesPerSecond)
{
    constexpr int steps = 250; // 2 s at 125 Hz
    x.movePointer(from);
    x.idle(300);
    x.forgetDamage();
    const qint64 pressed = nowNs();
    x.button(true);
    for (int i = 1; i <= steps; ++i) {
        const qint64 due = pressed + qint64(i) * 8000000;
        x.pumpUntil([&] { return nowNs() >= due; }, 50);
        // Out and back at an even pace: every event moves the pointer.
        const double out = 1.0 - std::abs(2.0 * double(i) / steps - 1.0);
        x.movePointer(from + QPoint(int(std::lround(reach.x() * out)), int(std::lround(reach.y() * out))));
    }
    x.pumpUntil([&] { return nowNs() >= pressed + qint64(steps + 1) * 8000000; }, 50);
    const qint64 released = nowNs();
    x.button(false);
    x.idle(600);
    std::vector<qint64> frames{pressed};
    qint64 previous = 0;
    for (const DesktopX::Damage &damage : x.damage()) {
        if (damage.window != window || damage.ns <= pressed || damage.ns > released)
            continue;
        if (damage.ns - previous > 3000000)
            frames.push_back(damage.ns);
        previous = damage.ns;
    }
    frames.push_back(released);
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i)
        intervals.push_back(msBetween(frames[i - 1], frames[i]));
    *framesPerSecond = double(frames.size() - 2) / msBetween(pressed, released) * 1000.0;
    return intervals;
}

} // namespace desk
