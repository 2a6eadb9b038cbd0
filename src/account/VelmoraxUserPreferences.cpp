/*
 * Converts the user preferences object to and from JSON. toJson always writes the shortcut set and
 * adds the default preset id and the per-shortcut assignments only when they are set. fromJson
 * requires shortcuts and decodes them through VelmoraxShortcutSnapshot. It then reads the optional
 * default id and, only if its key is present, the assignments.
 */
#include "account/VelmoraxUserPreferences.h"

#include "account/AccountJson.h"

StrictJson::OrderedJsonObject VelmoraxUserPreferences::toJson() const
{
    StrictJson::OrderedJsonObject object;
    object.insert(QStringLiteral("shortcuts"), shortcuts.toJson());
    if (defaultPresetID)
        object.insert(QStringLiteral("default_preset_id"), *defaultPresetID);
    if (shortcutPresetIDs)
        object.insert(QStringLiteral("shortcut_preset_ids"), shortcutPresetIDs->toJson());
    return object;
}

std::optional<VelmoraxUserPreferences> VelmoraxUserPreferences::fromJson(const QJsonValue &value, QString *error,
                                                                         const QString &path)
{
    if (!value.isObject()) {
        if (error)
            *error = AccountJson::failure(path.isEmpty() ? QStringLiteral("settings") : path, QStringLiteral("an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QString shortcutsPath = AccountJson::joinPath(path, QStringLiteral("shortcuts"));
    // A missing shortcuts member is reported here as needing an object, before the snapshot
    // decoder ever sees it.
    if (!StrictJson::isPresent(object, QStringLiteral("shortcuts"))) {
        if (error)
            *error = AccountJson::failure(shortcutsPath, QStringLiteral("an object"));
        return std::nullopt;
    }
    QString snapshotError;
    const auto shortcuts = VelmoraxShortcutSnapshot::fromJson(object.value(QStringLiteral("shortcuts")), &snapshotError);
    if (!shortcuts) {
        if (error)
            *error = AccountJson::nested(shortcutsPath, snapshotError.isEmpty()
                                                            ? AccountJson::failure(shortcutsPath, QStringLiteral("a shortcut set"))
                                                            : snapshotError);
        return std::nullopt;
    }
    VelmoraxUserPreferences preferences{*shortcuts, std::nullopt, std::nullopt};
    if (!AccountJson::optionalString(object, QStringLiteral("default_preset_id"), path, &preferences.defaultPresetID,
                                     error))
        return std::nullopt;
    // Only a present key gives shortcutPresetIDs a value. For example, "shortcut_preset_ids": {}
    // yields empty assignments, which differ from the key being absent.
    if (StrictJson::isPresent(object, QStringLiteral("shortcut_preset_ids"))) {
        // Unlike the snapshot decoder, this one writes straight into the caller's error, under
        // path joined with the key.
        const auto assignments = VelmoraxShortcutPresetAssignments::fromJson(
            object.value(QStringLiteral("shortcut_preset_ids")), error,
            AccountJson::joinPath(path, QStringLiteral("shortcut_preset_ids")));
        if (!assignments)
            return std::nullopt;
        preferences.shortcutPresetIDs = *assignments;
    }
    return preferences;
}
