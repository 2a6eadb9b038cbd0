/*
 * Converts one cloud preset row to and from JSON. toJson writes the members in a fixed order and
 * leaves out any time stamp that is absent. fromJson first checks the plain members through the
 * AccountJson helpers. It then decodes the "settings" object with EditorPresetSettings and files
 * that decoder's message under the joined "settings" path. A preset is returned only when every
 * step succeeds, never a partial one.
 */
#include "account/VelmoraxCloudPreset.h"

#include "account/AccountJson.h"

StrictJson::OrderedJsonObject VelmoraxCloudPreset::toJson() const
{
    StrictJson::OrderedJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("user_id"), userID);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("settings"), settings.toOrderedJson());
    object.insert(QStringLiteral("is_favorite"), isFavorite);
    // An absent stamp is left out of the object entirely instead of being written as null.
    if (lastUsedAt)
        object.insert(QStringLiteral("last_used_at"), *lastUsedAt);
    if (createdAt)
        object.insert(QStringLiteral("created_at"), *createdAt);
    if (updatedAt)
        object.insert(QStringLiteral("updated_at"), *updatedAt);
    return object;
}

std::optional<VelmoraxCloudPreset> VelmoraxCloudPreset::fromJson(const QJsonValue &value, QString *error,
                                                                 const QString &path)
{
    // A non-object fails at once; with an empty path, the message names the value "preset".
    if (!value.isObject()) {
        if (error)
            *error = AccountJson::failure(path.isEmpty() ? QStringLiteral("preset") : path, QStringLiteral("an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    VelmoraxCloudPreset preset;
    std::optional<QJsonObject> settings;
    // The || chain short-circuits. The first member that fails stops decoding and leaves its
    // message in error, and later members are not checked at all.
    if (!AccountJson::requiredString(object, QStringLiteral("id"), path, &preset.id, error)
        || !AccountJson::requiredString(object, QStringLiteral("user_id"), path, &preset.userID, error)
        || !AccountJson::requiredString(object, QStringLiteral("name"), path, &preset.name, error)
        || !AccountJson::objectMember(object, QStringLiteral("settings"), path, true, &settings, error)
        || !AccountJson::requiredBool(object, QStringLiteral("is_favorite"), path, &preset.isFavorite, error)
        || !AccountJson::optionalString(object, QStringLiteral("last_used_at"), path, &preset.lastUsedAt, error)
        || !AccountJson::optionalString(object, QStringLiteral("created_at"), path, &preset.createdAt, error)
        || !AccountJson::optionalString(object, QStringLiteral("updated_at"), path, &preset.updatedAt, error))
        return std::nullopt;
    // Settings are decoded into a local message so that it can be wrapped under path plus
    // "settings" before it reaches the caller.
    QString settingsError;
    const auto decoded = EditorPresetSettings::fromJson(*settings, &settingsError);
    if (!decoded) {
        if (error)
            *error = AccountJson::nested(AccountJson::joinPath(path, QStringLiteral("settings")), settingsError);
        return std::nullopt;
    }
    // This is reached only after every member and the settings have decoded; any earlier failure
    // has already returned none.
    preset.settings = *decoded;
    return preset;
}
