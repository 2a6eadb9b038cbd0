#pragma once

#include "model/CaptureMode.h"
#include "model/ClosedChoice.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The seven things a system-wide shortcut can trigger. allScreenshotShortcutTargets()
// is the order in which hot keys are registered, conflicts are searched and
// the shortcuts pane lists its rows.
enum class ScreenshotShortcutTarget {
    area,
    app,
    window,
    fullscreen,
    timer,
    launcher,
    captureHistory,
};

// area, app, window, fullscreen, timer, launcher, captureHistory.
const QList<ScreenshotShortcutTarget> &allScreenshotShortcutTargets();

template <>
QList<ScreenshotShortcutTarget> allCases<ScreenshotShortcutTarget>();

// The case name ("captureHistory"); also the target's id.
QString rawValue(ScreenshotShortcutTarget target);
// The target a case name names; "clipboardHistory" and anything else give none.
std::optional<ScreenshotShortcutTarget> screenshotShortcutTargetFromRawValue(const QString &raw);

// The capture the first five targets start; the launcher and the capture
// history open overlays and give none.
std::optional<CaptureMode> captureMode(ScreenshotShortcutTarget target);

// "Selected area screenshot", ...
QString title(ScreenshotShortcutTarget target);
// "Drag to capture a custom region", ...
QString subtitle(ScreenshotShortcutTarget target);
// The symbol name of the target's icon ("rectangle.dashed", ...).
QString symbol(ScreenshotShortcutTarget target);

inline size_t qHash(ScreenshotShortcutTarget target, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(target), seed);
}
