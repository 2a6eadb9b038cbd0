#pragma once

#include <QRectF>
#include <QString>

#include <optional>

class SystemSettings;
struct WindowServerScreen;

// The settings window the permission guide follows: its frame and the
// visible frame of the screen that holds it, both in bottom-left (y upwards)
// desktop coordinates.
struct SystemSettingsWindow
{
    QRectF frame;
    QRectF visibleFrame;
};

// Finds the settings application's window. Pure functions over what the
// SystemSettings layer answers.
namespace SystemSettingsWindowFinder {

// The settings application's identifier.
inline const QString bundleIdentifier = QStringLiteral("com.apple.systempreferences");

// Windows must be wider and taller than these (strictly) to count.
constexpr double minimumWidth = 320;
constexpr double minimumHeight = 240;

// The settings window to follow: only while the settings application is in
// front (nothing else is asked otherwise); of its ordinary windows larger
// than the minimum, the one with the largest area, the frontmost among
// equals. None when there is no such window or the list cannot be read.
std::optional<SystemSettingsWindow> frontmostWindow(const SystemSettings &system);

// Converts a rectangle in window-server coordinates (top-left origin of the
// main display, y downwards) to the desktop's bottom-left coordinates, using
// the screen whose display bounds hold the largest part of it (the first
// among equals). Without such a screen the rectangle stays as it is, with the
// main screen's visible frame, or one at (0, 0) of the rectangle's size.
SystemSettingsWindow convertToAppKitFrame(const QRectF &rect, const QList<WindowServerScreen> &screens,
                                          const std::optional<QRectF> &mainScreenVisibleFrame);

} // namespace SystemSettingsWindowFinder
