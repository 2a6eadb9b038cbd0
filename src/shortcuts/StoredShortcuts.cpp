/*
 * Encodes the current seven-shortcut layout as a JSON object, and decodes it along with five older
 * layouts that each name a different set of members. decodeMembers does the shared work. It
 * accepts only a stored byte array that parses as a strict JSON object holding every requested
 * name as a valid shortcut. Each layout's decode then copies those members into its struct. Any
 * failure gives none, which lets ShortcutSettings::load fall back to the next older layout.
 */
#include "shortcuts/StoredShortcuts.h"

#include "model/StrictJson.h"

#include <QHash>
#include <QMetaType>

#include <initializer_list>

namespace {

using Members = QHash<QString, CaptureShortcut>;

// Every listed member of the stored value, or none at the first violation.
std::optional<Members> decodeMembers(const QVariant &stored, std::initializer_list<const char *> names)
{
    // Only a byte-array variant is accepted; the same JSON held as a string or any other type
    // gives none.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const auto object = StrictJson::parseObject(stored.toByteArray());
    if (!object)
        return std::nullopt;
    Members members;
    // Members not named in the list are not looked at here, while one missing or unparsable
    // requested member fails the whole layout.
    for (const char *name : names) {
        const QString key = QString::fromLatin1(name);
        const auto it = object->constFind(key);
        if (it == object->constEnd())
            return std::nullopt;
        const auto shortcut = CaptureShortcut::fromJson(*it);
        if (!shortcut)
            return std::nullopt;
        // Keyed by the requested name, so each layout decoder reads its members back with value()
        // under the same names.
        members.insert(key, *shortcut);
    }
    return members;
}

} // namespace

QByteArray StoredShortcuts::encode() const
{
    StrictJson::OrderedJsonObject object;
    // The seven members go in under the same names StoredShortcuts::decode asks for, so an encoded
    // set decodes back into the current layout.
    object.insert(QStringLiteral("area"), area.toJson())
        .insert(QStringLiteral("app"), app.toJson())
        .insert(QStringLiteral("window"), window.toJson())
        .insert(QStringLiteral("fullscreen"), fullscreen.toJson())
        .insert(QStringLiteral("timer"), timer.toJson())
        .insert(QStringLiteral("launcher"), launcher.toJson())
        .insert(QStringLiteral("captureHistory"), captureHistory.toJson());
    return object.toJson();
}

std::optional<StoredShortcuts> StoredShortcuts::decode(const QVariant &stored)
{
    const auto m = decodeMembers(stored, {"area", "app", "window", "fullscreen", "timer", "launcher", "captureHistory"});
    if (!m)
        return std::nullopt;
    return StoredShortcuts{m->value("area"),  m->value("app"),      m->value("window"),        m->value("fullscreen"),
                           m->value("timer"), m->value("launcher"), m->value("captureHistory")};
}

std::optional<V6StoredShortcuts> V6StoredShortcuts::decode(const QVariant &stored)
{
    // Matches the current layout except that the last member is clipboardHistory, so a
    // current-layout value lacks that name and fails here.
    const auto m =
        decodeMembers(stored, {"area", "app", "window", "fullscreen", "timer", "launcher", "clipboardHistory"});
    if (!m)
        return std::nullopt;
    return V6StoredShortcuts{m->value("area"),  m->value("app"),      m->value("window"),          m->value("fullscreen"),
                             m->value("timer"), m->value("launcher"), m->value("clipboardHistory")};
}

std::optional<V5StoredShortcuts> V5StoredShortcuts::decode(const QVariant &stored)
{
    const auto m = decodeMembers(stored, {"area", "app", "window", "fullscreen", "timer", "launcher"});
    if (!m)
        return std::nullopt;
    return V5StoredShortcuts{m->value("area"),       m->value("app"),   m->value("window"),
                             m->value("fullscreen"), m->value("timer"), m->value("launcher")};
}

std::optional<V4StoredShortcuts> V4StoredShortcuts::decode(const QVariant &stored)
{
    const auto m = decodeMembers(stored, {"area", "app", "window", "fullscreen", "launcher"});
    if (!m)
        return std::nullopt;
    return V4StoredShortcuts{m->value("area"), m->value("app"), m->value("window"), m->value("fullscreen"),
                             m->value("launcher")};
}

std::optional<V3StoredShortcuts> V3StoredShortcuts::decode(const QVariant &stored)
{
    const auto m = decodeMembers(stored, {"area", "window", "fullscreen", "launcher"});
    if (!m)
        return std::nullopt;
    return V3StoredShortcuts{m->value("area"), m->value("window"), m->value("fullscreen"), m->value("launcher")};
}

std::optional<LegacyStoredShortcuts> LegacyStoredShortcuts::decode(const QVariant &stored)
{
    // Holds only these two members; because lookup is by name, the order of the names does not
    // matter.
    const auto m = decodeMembers(stored, {"fullscreen", "area"});
    if (!m)
        return std::nullopt;
    return LegacyStoredShortcuts{m->value("fullscreen"), m->value("area")};
}
