/*
 * Picks the snapshot field for each shortcut target and converts the snapshot to and from JSON.
 * Writing walks the targets in the order allScreenshotShortcutTargets() gives. Reading starts from
 * every default, then fills fields from a table of members, and stops at the first member that is
 * invalid, or required and absent. The capture history is read last, under its current name or the
 * older one. readMember, the shared step, tells an absent member from an invalid one, so the
 * caller decides whether absence is an error.
 */
#include "shortcuts/VelmoraxShortcutSnapshot.h"

#include <QJsonObject>

namespace {

// There are three outcomes because absence is allowed for optional members, while an invalid value
// fails the whole snapshot.
enum class MemberRead { absent, invalid, valid };

// A member that is missing or null is absent; anything else must be a shortcut.
MemberRead readMember(const QJsonObject &object, const QString &name, CaptureShortcut &into)
{
    if (!StrictJson::isPresent(object, name))
        return MemberRead::absent;
    const auto shortcut = CaptureShortcut::fromJson(object.value(name));
    if (!shortcut)
        return MemberRead::invalid;
    // into is written only here, so an absent or invalid member leaves the value already in the
    // field.
    into = *shortcut;
    return MemberRead::valid;
}

} // namespace

const CaptureShortcut &VelmoraxShortcutSnapshot::shortcut(ScreenshotShortcutTarget target) const
{
    // The non-const overload only selects a field and changes nothing; its result is returned as a
    // const reference.
    return const_cast<VelmoraxShortcutSnapshot *>(this)->shortcut(target);
}

CaptureShortcut &VelmoraxShortcutSnapshot::shortcut(ScreenshotShortcutTarget target)
{
    switch (target) {
    case ScreenshotShortcutTarget::area:
        return area;
    case ScreenshotShortcutTarget::app:
        return app;
    case ScreenshotShortcutTarget::window:
        return window;
    case ScreenshotShortcutTarget::fullscreen:
        return fullscreen;
    case ScreenshotShortcutTarget::timer:
        return timer;
    case ScreenshotShortcutTarget::launcher:
        return launcher;
    case ScreenshotShortcutTarget::captureHistory:
        // This breaks to the return below, so captureHistory is also what any value outside the
        // listed cases yields.
        break;
    }
    return captureHistory;
}

StrictJson::OrderedJsonObject VelmoraxShortcutSnapshot::toJson() const
{
    StrictJson::OrderedJsonObject object;
    for (ScreenshotShortcutTarget target : allScreenshotShortcutTargets())
        object.insert(rawValue(target), shortcut(target).toJson());
    return object;
}

std::optional<VelmoraxShortcutSnapshot> VelmoraxShortcutSnapshot::fromJson(const QJsonValue &value, QString *error)
{
    const auto fail = [error](const QString &text) -> std::optional<VelmoraxShortcutSnapshot> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("The shortcut set is not a JSON object."));
    const QJsonObject object = value.toObject();

    // Every field starts at its default, so an optional member that is absent keeps it.
    VelmoraxShortcutSnapshot snapshot{CaptureShortcut::defaultArea(),     CaptureShortcut::defaultApp(),
                                      CaptureShortcut::defaultWindow(),   CaptureShortcut::defaultFullScreen(),
                                      CaptureShortcut::defaultTimer(),    CaptureShortcut::defaultLauncher(),
                                      CaptureShortcut::defaultCaptureHistory()};
    struct Member
    {
        const char *name;
        CaptureShortcut *field;
        bool required;
    };
    // Table order decides which error is reported: with "area" missing and "app" invalid, the
    // "area" error is given.
    const Member members[] = {
        {"area", &snapshot.area, true},         {"app", &snapshot.app, false},
        {"window", &snapshot.window, true},     {"fullscreen", &snapshot.fullscreen, true},
        {"timer", &snapshot.timer, false},      {"launcher", &snapshot.launcher, false},
    };
    for (const Member &member : members) {
        const QString name = QString::fromLatin1(member.name);
        switch (readMember(object, name, *member.field)) {
        case MemberRead::invalid:
            return fail(QStringLiteral("The shortcut \"%1\" is not a valid shortcut.").arg(name));
        case MemberRead::absent:
            if (member.required)
                return fail(QStringLiteral("The shortcut \"%1\" is missing.").arg(name));
            break;
        case MemberRead::valid:
            break;
        }
    }
    // The capture history was once called the clipboard history.
    for (const char *name : {"captureHistory", "clipboardHistory"}) {
        const MemberRead read = readMember(object, QString::fromLatin1(name), snapshot.captureHistory);
        if (read == MemberRead::invalid)
            return fail(QStringLiteral("The shortcut \"%1\" is not a valid shortcut.").arg(QLatin1String(name)));
        if (read == MemberRead::valid)
            break;
    }
    return snapshot;
}
