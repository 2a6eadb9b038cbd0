/*
 * Holds an optional preset id for each capture shortcut target and converts the five entries to
 * and from JSON. entry() is the single switch from target to field. presetID and setPresetID both
 * go through it, so a target without a field reads as none and ignores writes. toJson and fromJson
 * use the same five keys.
 */
#include "account/VelmoraxShortcutPresetAssignments.h"

#include "account/AccountJson.h"

std::optional<QString> *VelmoraxShortcutPresetAssignments::entry(ScreenshotShortcutTarget target)
{
    switch (target) {
    case ScreenshotShortcutTarget::area: return &area;
    case ScreenshotShortcutTarget::app: return &app;
    case ScreenshotShortcutTarget::window: return &window;
    case ScreenshotShortcutTarget::fullscreen: return &fullscreen;
    case ScreenshotShortcutTarget::timer: return &timer;
    case ScreenshotShortcutTarget::launcher:
    // Returning null here is what makes presetID report none and setPresetID do nothing for these
    // two targets.
    case ScreenshotShortcutTarget::captureHistory: return nullptr;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it is
    // treated like a target with no entry.
    return nullptr;
}

std::optional<QString> VelmoraxShortcutPresetAssignments::presetID(ScreenshotShortcutTarget target) const
{
    // The const_cast lets the one non-const lookup serve this const reader; the field is only read
    // here, never written.
    const auto *field = const_cast<VelmoraxShortcutPresetAssignments *>(this)->entry(target);
    return field ? *field : std::nullopt;
}

void VelmoraxShortcutPresetAssignments::setPresetID(const std::optional<QString> &id,
                                                    ScreenshotShortcutTarget target)
{
    if (auto *field = entry(target))
        *field = id;
}

StrictJson::OrderedJsonObject VelmoraxShortcutPresetAssignments::toJson() const
{
    StrictJson::OrderedJsonObject object;
    // The key and field pairs fix the insertion order as area, app, window, fullscreen, timer. For
    // example, with only window and timer set, the object gets just those two keys, in that order.
    const std::pair<const char *, const std::optional<QString> *> fields[] = {
        {"area", &area}, {"app", &app}, {"window", &window}, {"fullscreen", &fullscreen}, {"timer", &timer}};
    for (const auto &[key, value] : fields) {
        if (*value)
            object.insert(QString::fromLatin1(key), **value);
    }
    return object;
}

std::optional<VelmoraxShortcutPresetAssignments>
VelmoraxShortcutPresetAssignments::fromJson(const QJsonValue &value, QString *error, const QString &path)
{
    if (!value.isObject()) {
        if (error)
            *error = AccountJson::failure(path.isEmpty() ? QStringLiteral("shortcut_preset_ids") : path,
                                          QStringLiteral("an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    VelmoraxShortcutPresetAssignments assignments;
    // Each entry is optional. The first one that optionalString rejects stops decoding, with its
    // message left in error.
    if (!AccountJson::optionalString(object, QStringLiteral("area"), path, &assignments.area, error)
        || !AccountJson::optionalString(object, QStringLiteral("app"), path, &assignments.app, error)
        || !AccountJson::optionalString(object, QStringLiteral("window"), path, &assignments.window, error)
        || !AccountJson::optionalString(object, QStringLiteral("fullscreen"), path, &assignments.fullscreen, error)
        || !AccountJson::optionalString(object, QStringLiteral("timer"), path, &assignments.timer, error))
        return std::nullopt;
    return assignments;
}
