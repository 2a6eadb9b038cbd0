/*
 * Finds the largest ordinary window of the front system-settings application and returns it in
 * flipped screen coordinates. frontmostWindow filters the window-server list by owner process,
 * layer 0, known bounds and minimum size. convertToAppKitFrame maps each candidate through the
 * screen it overlaps most, also returning that screen's visible frame. Any missing piece (another
 * app in front, no process, no window list) gives no result.
 */
#include "settings/SystemSettingsWindowFinder.h"

#include "platform/SystemSettings.h"

namespace SystemSettingsWindowFinder {

namespace {

double area(const QRectF &r)
{
    return r.width() * r.height();
}

// The common part of two rectangles, empty when they do not overlap (edges
// that only touch do not overlap).
std::optional<QRectF> intersection(const QRectF &a, const QRectF &b)
{
    const double left = std::max(a.left(), b.left());
    const double right = std::min(a.right(), b.right());
    const double top = std::max(a.top(), b.top());
    const double bottom = std::min(a.bottom(), b.bottom());
    if (right <= left || bottom <= top)
        return std::nullopt;
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace

SystemSettingsWindow convertToAppKitFrame(const QRectF &rect, const QList<WindowServerScreen> &screens,
                                          const std::optional<QRectF> &mainScreenVisibleFrame)
{
    const WindowServerScreen *chosen = nullptr;
    double chosenArea = -1;
    for (const WindowServerScreen &screen : screens) {
        // Screens without display bounds cannot be matched and are skipped.
        if (!screen.displayBounds)
            continue;
        const std::optional<QRectF> common = intersection(*screen.displayBounds, rect);
        if (!common)
            continue;
        const double a = area(*common);
        // The strict comparison keeps the first screen when two overlaps have equal area.
        if (a > chosenArea) {
            chosen = &screen;
            chosenArea = a;
        }
    }
    if (!chosen) {
        // A window on no known screen keeps its rect unconverted, paired with the main screen's
        // visible frame or, failing that, a frame of the window's own size at the origin.
        return {rect, mainScreenVisibleFrame.value_or(QRectF(0, 0, rect.width(), rect.height()))};
    }
    const QRectF &s = chosen->frame;
    const QRectF &b = *chosen->displayBounds;
    const double x = s.left() + (rect.left() - b.left());
    // Flips the vertical axis within the chosen screen. Example: screen frame and bounds both (0,
    // 0, 1440, 900) and a window at (100, 50) sized 800 × 600 give x = 100 and y = 900 − 50 − 600
    // = 250.
    const double y = (s.top() + s.height()) - (rect.top() - b.top()) - rect.height();
    return {QRectF(x, y, rect.width(), rect.height()), chosen->visibleFrame};
}

std::optional<SystemSettingsWindow> frontmostWindow(const SystemSettings &system)
{
    if (system.frontmostApplicationIdentifier() != bundleIdentifier)
        return std::nullopt;
    const std::optional<qint32> pid = system.processIdentifier(bundleIdentifier);
    if (!pid)
        return std::nullopt;
    const std::optional<QList<WindowServerWindow>> windows = system.windowList();
    if (!windows)
        return std::nullopt;
    const QList<WindowServerScreen> screens = system.screens();
    const std::optional<QRectF> mainVisible = system.mainScreenVisibleFrame();

    std::optional<SystemSettingsWindow> best;
    for (const WindowServerWindow &window : *windows) {
        // Only windows of the settings application's own process count.
        if (window.ownerProcessId != pid)
            continue;
        if (window.layer != 0)
            continue;
        if (!window.bounds)
            continue;
        const QHash<QString, double> &b = *window.bounds;
        // Keys missing from the bounds read as 0.
        const QRectF rect(b.value(QStringLiteral("X")), b.value(QStringLiteral("Y")),
                          b.value(QStringLiteral("Width")), b.value(QStringLiteral("Height")));
        const SystemSettingsWindow candidate = convertToAppKitFrame(rect, screens, mainVisible);
        // Both sides must be strictly larger than the minimums; a window exactly at a minimum is
        // skipped.
        if (!(candidate.frame.width() > minimumWidth && candidate.frame.height() > minimumHeight))
            continue;
        // The largest converted frame wins; on equal areas the first one found is kept.
        if (!best || area(candidate.frame) > area(best->frame))
            best = candidate;
    }
    return best;
}

} // namespace SystemSettingsWindowFinder
