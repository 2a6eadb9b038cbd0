#pragma once

#include "shortcuts/CaptureShortcut.h"
#include "shortcuts/ScreenshotShortcutTarget.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The outcome of registering one shortcut system-wide. A failed result
// carries a status code or a ready-made message. The status code is the code
// of the X error the server refused the grab with (1 to 255), or one of the
// negative statuses below.
struct HotKeyRegistrationResult
{
    ScreenshotShortcutTarget target = ScreenshotShortcutTarget::area;
    CaptureShortcut shortcut;
    bool success = false;
    std::optional<qint32> statusCode;
    std::optional<QString> message;

    // The combination is held by another program (or by another of our own
    // shortcuts).
    static constexpr qint32 alreadyUsedStatus = -9878;
    // Global hot keys cannot be installed at all (no X11 display).
    static constexpr qint32 unavailableStatus = -9868;
    // Refused without an X error to tell why.
    static constexpr qint32 refusedStatus = -9879;

    ScreenshotShortcutTarget id() const { return target; }

    // The text that explains a failed registration, in this system's terms:
    // the X error by name, or the missing X11 session.
    QString displayMessage() const;

    friend bool operator==(const HotKeyRegistrationResult &, const HotKeyRegistrationResult &) = default;
};
