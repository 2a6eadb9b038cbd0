#pragma once

#include "model/StrictJson.h"
#include "shortcuts/ScreenshotShortcutTarget.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The cloud preset chosen for each shortcut target that starts a capture.
// An absent id means the default preset applies. The launcher and the
// capture history open overlays and never take a preset.
struct VelmoraxShortcutPresetAssignments
{
    std::optional<QString> area;
    std::optional<QString> app;
    std::optional<QString> window;
    std::optional<QString> fullscreen;
    std::optional<QString> timer;

    std::optional<QString> presetID(ScreenshotShortcutTarget target) const;
    // Sets (or, with no id, clears) the target's entry; the launcher and
    // capture-history targets are left alone.
    void setPresetID(const std::optional<QString> &id, ScreenshotShortcutTarget target);

    // Only the entries that are set; no entry at all gives {}.
    StrictJson::OrderedJsonObject toJson() const;
    static std::optional<VelmoraxShortcutPresetAssignments> fromJson(const QJsonValue &value,
                                                                     QString *error = nullptr,
                                                                     const QString &path = QString());

    friend bool operator==(const VelmoraxShortcutPresetAssignments &,
                           const VelmoraxShortcutPresetAssignments &) = default;

private:
    std::optional<QString> *entry(ScreenshotShortcutTarget target);
};
