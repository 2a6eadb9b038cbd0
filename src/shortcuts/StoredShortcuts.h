#pragma once

#include "shortcuts/CaptureShortcut.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// The stored records of the seven shortcuts. Each layout lives under a key
// of its own; only version 7 is ever written, the older ones are read to
// migrate them. A record is the UTF-8 bytes of one JSON object whose members
// are shortcut objects named after the targets.
//
// Reading is all or nothing: a value that is not bytes (text, a number, ...),
// is not a JSON object, lacks a listed member, or holds an invalid shortcut
// under one reads as absent. Members a version does not list are ignored.
namespace ShortcutStorageKeys {
inline const QString storageKey = QStringLiteral("Velmorax.shortcut-settings.v7");
inline const QString v6StorageKey = QStringLiteral("Velmorax.shortcut-settings.v6");
inline const QString v5StorageKey = QStringLiteral("Velmorax.shortcut-settings.v5");
inline const QString v4StorageKey = QStringLiteral("Velmorax.shortcut-settings.v4");
inline const QString v3StorageKey = QStringLiteral("Velmorax.shortcut-settings.v3");
inline const QString legacyStorageKey = QStringLiteral("Velmorax.shortcut-settings.v2");
} // namespace ShortcutStorageKeys

// Version 7: "area", "app", "window", "fullscreen", "timer", "launcher",
// "captureHistory".
struct StoredShortcuts
{
    CaptureShortcut area, app, window, fullscreen, timer, launcher, captureHistory;

    // Compact JSON, the seven members in that order; empty if it cannot be
    // encoded.
    QByteArray encode() const;
    static std::optional<StoredShortcuts> decode(const QVariant &stored);
};

// Version 6: as version 7, with the capture history under "clipboardHistory".
struct V6StoredShortcuts
{
    CaptureShortcut area, app, window, fullscreen, timer, launcher, clipboardHistory;
    static std::optional<V6StoredShortcuts> decode(const QVariant &stored);
};

// Version 5: no capture history.
struct V5StoredShortcuts
{
    CaptureShortcut area, app, window, fullscreen, timer, launcher;
    static std::optional<V5StoredShortcuts> decode(const QVariant &stored);
};

// Version 4: no timer, no capture history.
struct V4StoredShortcuts
{
    CaptureShortcut area, app, window, fullscreen, launcher;
    static std::optional<V4StoredShortcuts> decode(const QVariant &stored);
};

// Version 3: "area", "window", "fullscreen", "launcher".
struct V3StoredShortcuts
{
    CaptureShortcut area, window, fullscreen, launcher;
    static std::optional<V3StoredShortcuts> decode(const QVariant &stored);
};

// Version 2: "fullscreen" and "area".
struct LegacyStoredShortcuts
{
    CaptureShortcut fullscreen, area;
    static std::optional<LegacyStoredShortcuts> decode(const QVariant &stored);
};
