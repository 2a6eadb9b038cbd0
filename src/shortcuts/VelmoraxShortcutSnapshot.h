#pragma once

#include "model/StrictJson.h"
#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/ScreenshotShortcutTarget.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The seven shortcuts as the account's preferences keep them ("shortcuts"
// of the preferences record).
struct VelmoraxShortcutSnapshot
{
    CaptureShortcut area;
    CaptureShortcut app;
    CaptureShortcut window;
    CaptureShortcut fullscreen;
    CaptureShortcut timer;
    CaptureShortcut launcher;
    CaptureShortcut captureHistory = CaptureShortcut::defaultCaptureHistory();

    // The field of a target.
    const CaptureShortcut &shortcut(ScreenshotShortcutTarget target) const;
    CaptureShortcut &shortcut(ScreenshotShortcutTarget target);

    // All seven members, "area" ... "captureHistory", in that order.
    StrictJson::OrderedJsonObject toJson() const;

    // Reads a snapshot object. "area", "window" and "fullscreen" are
    // required; a missing or null "app", "timer" or "launcher" is its
    // default; the capture history comes from "captureHistory", else the
    // older "clipboardHistory", else its default. A member that is present
    // but not a valid shortcut fails the whole snapshot; error (when given)
    // then names it. Nothing is normalized.
    static std::optional<VelmoraxShortcutSnapshot> fromJson(const QJsonValue &value, QString *error = nullptr);

    friend bool operator==(const VelmoraxShortcutSnapshot &, const VelmoraxShortcutSnapshot &) = default;
};
