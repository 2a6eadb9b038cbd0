/*
 * Keeps each target's fixed texts in one table indexed by the enum's integer value, and derives
 * raw names, titles, subtitles and symbols from it. allScreenshotShortcutTargets() supplies the
 * canonical order, which allCases returns as a copy. Parsing a raw name scans the same table, so
 * it accepts exactly the seven raw strings. Capture modes come from a separate switch, not the
 * table.
 */
#include "shortcuts/ScreenshotShortcutTarget.h"

namespace {

struct TargetTexts
{
    ScreenshotShortcutTarget target;
    const char *raw;
    const char *title;
    const char *subtitle;
    const char *symbol;
};

// Rows must stay in enum declaration order, because texts() indexes by the enum's integer value; a
// reordered row would hand a target another target's texts.
const TargetTexts kTargets[] = {
    {ScreenshotShortcutTarget::area, "area", "Selected area screenshot", "Drag to capture a custom region",
     "rectangle.dashed"},
    {ScreenshotShortcutTarget::app, "app", "App screenshot", "Hover an app, then click to capture it", "app.dashed"},
    {ScreenshotShortcutTarget::window, "window", "Window screenshot", "Pick an app window to capture", "macwindow"},
    {ScreenshotShortcutTarget::fullscreen, "fullscreen", "Full screenshot", "Capture the entire display", "display"},
    {ScreenshotShortcutTarget::timer, "timer", "Timer screenshot", "Start the selected delayed screenshot", "timer"},
    {ScreenshotShortcutTarget::launcher, "launcher", "Capture launcher", "Open the floating screenshot options pill",
     "camera.viewfinder"},
    {ScreenshotShortcutTarget::captureHistory, "captureHistory", "Capture history", "Open recent Velmorax screenshots",
     "photo.stack"},
};

const TargetTexts &texts(ScreenshotShortcutTarget target)
{
    // The cast gives area 0 through captureHistory 6, which are the row positions in kTargets.
    return kTargets[static_cast<int>(target)];
}

} // namespace

const QList<ScreenshotShortcutTarget> &allScreenshotShortcutTargets()
{
    // Built on the first call and returned by reference, so every caller iterates the same list.
    static const QList<ScreenshotShortcutTarget> all = {
        ScreenshotShortcutTarget::area,     ScreenshotShortcutTarget::app,    ScreenshotShortcutTarget::window,
        ScreenshotShortcutTarget::fullscreen, ScreenshotShortcutTarget::timer, ScreenshotShortcutTarget::launcher,
        ScreenshotShortcutTarget::captureHistory,
    };
    return all;
}

template <>
QList<ScreenshotShortcutTarget> allCases<ScreenshotShortcutTarget>()
{
    return allScreenshotShortcutTargets();
}

QString rawValue(ScreenshotShortcutTarget target)
{
    return QString::fromLatin1(texts(target).raw);
}

std::optional<ScreenshotShortcutTarget> screenshotShortcutTargetFromRawValue(const QString &raw)
{
    for (const TargetTexts &entry : kTargets) {
        // Exact, case-sensitive comparison: "Area" or "clipboardHistory" gives none.
        if (raw == QLatin1String(entry.raw))
            return entry.target;
    }
    return std::nullopt;
}

QString title(ScreenshotShortcutTarget target)
{
    return QString::fromUtf8(texts(target).title);
}

QString subtitle(ScreenshotShortcutTarget target)
{
    return QString::fromUtf8(texts(target).subtitle);
}

QString symbol(ScreenshotShortcutTarget target)
{
    return QString::fromLatin1(texts(target).symbol);
}

std::optional<CaptureMode> captureMode(ScreenshotShortcutTarget target)
{
    // Every enumerator is listed and there is no default, so a new target leaves this switch
    // without a case and compilers with switch warnings enabled flag it; launcher and
    // captureHistory fall through to none.
    switch (target) {
    case ScreenshotShortcutTarget::area:
        return CaptureMode::area;
    case ScreenshotShortcutTarget::app:
        return CaptureMode::app;
    case ScreenshotShortcutTarget::window:
        return CaptureMode::window;
    case ScreenshotShortcutTarget::fullscreen:
        return CaptureMode::fullscreen;
    case ScreenshotShortcutTarget::timer:
        return CaptureMode::timer;
    case ScreenshotShortcutTarget::launcher:
    case ScreenshotShortcutTarget::captureHistory:
        break;
    }
    return std::nullopt;
}
