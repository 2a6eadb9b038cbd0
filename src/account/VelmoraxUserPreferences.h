#pragma once

#include "account/VelmoraxShortcutPresetAssignments.h"
#include "model/StrictJson.h"
#include "shortcuts/VelmoraxShortcutSnapshot.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The "settings" object of the user's row in "velmorax_user_preferences".
// An absent shortcutPresetIDs and an empty one are distinct values.
struct VelmoraxUserPreferences
{
    VelmoraxShortcutSnapshot shortcuts;
    std::optional<QString> defaultPresetID;
    std::optional<VelmoraxShortcutPresetAssignments> shortcutPresetIDs;

    StrictJson::OrderedJsonObject toJson() const;
    static std::optional<VelmoraxUserPreferences> fromJson(const QJsonValue &value, QString *error = nullptr,
                                                           const QString &path = QString());

    friend bool operator==(const VelmoraxUserPreferences &, const VelmoraxUserPreferences &) = default;
};
