/*
 * Models a shortcut as key text, four modifier flags and an optional virtual key code. Key presses
 * become shortcuts through from, which resolves a virtual key code, and fromKeyPress, which names
 * the key via KeyCodeMap or the key's character. normalizedForSystemHotKey and systemHotKeyCode
 * turn stored records into a registrable code, falling back to the shifted-symbol table when no
 * code was saved, and hasSameCombination compares through those codes. toJson and fromJson keep
 * the stored form strict.
 */
#include "shortcuts/CaptureShortcut.h"

#include "platform/KeyCodes.h"
#include "shortcuts/KeyCodeMap.h"

#include <QDebug>
#include <QHash>
#include <QKeyEvent>
#include <QTextBoundaryFinder>

namespace {

CaptureShortcut controlShift(const QString &key)
{
    // Aggregate order is key, command, shift, option, control, keyCode, so every default holds
    // Control and Shift, with the key's code from KeyCodeMap.
    return CaptureShortcut{key, false, true, false, true, KeyCodeMap::codes().value(key)};
}

// The 21 symbols Shift types on a US-ANSI keyboard, and the key under each.
const QHash<QString, QString> &shiftedLegacyKeys()
{
    // Built once on first use and keyed by the shifted symbol, e.g. "$" maps to "4".
    static const QHash<QString, QString> map = {
        {"!", "1"}, {"@", "2"}, {"#", "3"}, {"$", "4"}, {"%", "5"}, {"^", "6"}, {"&", "7"},
        {"*", "8"}, {"(", "9"}, {")", "0"}, {"_", "-"}, {"+", "="}, {"{", "["}, {"}", "]"},
        {":", ";"}, {"\"", "'"}, {"|", "\\"}, {"<", ","}, {">", "."}, {"?", "/"}, {"~", "`"},
    };
    return map;
}

// A key character a shortcut can carry: one Unicode scalar, not a control
// character.
bool isSupportedShortcutKey(const QString &character)
{
    const QList<uint> scalars = character.toUcs4();
    // Exactly one scalar: a surrogate pair passes as one, a letter with a separate combining mark
    // is two and fails; 32 (space) is allowed, lower codes and 127 are not.
    return scalars.size() == 1 && scalars.first() >= 32 && scalars.first() != 127;
}

QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Cuts at the first grapheme boundary, so a base letter keeps its combining mark; if no
    // boundary past 0 is found, one code unit is taken.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

} // namespace

const CaptureShortcut &CaptureShortcut::defaultArea()
{
    // Function-local static, built on the first call and shared by reference afterwards; here ⌃⇧4.
    static const CaptureShortcut value = controlShift(QStringLiteral("4"));
    return value;
}

const CaptureShortcut &CaptureShortcut::defaultApp()
{
    static const CaptureShortcut value = controlShift(QStringLiteral("6"));
    return value;
}

const CaptureShortcut &CaptureShortcut::defaultWindow()
{
    static const CaptureShortcut value = controlShift(QStringLiteral("5"));
    return value;
}

const CaptureShortcut &CaptureShortcut::defaultFullScreen()
{
    static const CaptureShortcut value = controlShift(QStringLiteral("3"));
    return value;
}

const CaptureShortcut &CaptureShortcut::defaultTimer()
{
    static const CaptureShortcut value = controlShift(QStringLiteral("7"));
    return value;
}

const CaptureShortcut &CaptureShortcut::defaultLauncher()
{
    static const CaptureShortcut value = controlShift(QStringLiteral(" "));
    return value;
}

const CaptureShortcut &CaptureShortcut::defaultCaptureHistory()
{
    static const CaptureShortcut value = controlShift(QStringLiteral("v"));
    return value;
}

QString CaptureShortcut::displayText() const
{
    QString text;
    if (control)
        text += QChar(0x2303);
    if (option)
        text += QChar(0x2325);
    if (shift)
        text += QChar(0x21E7);
    if (command)
        text += QChar(0x2318);
    // Glyphs come in the order control, option, shift, command, e.g. Control and Shift with "v"
    // give ⌃⇧V.
    text += key == QLatin1String(" ") ? QStringLiteral("Space") : key.toUpper();
    return text;
}

bool CaptureShortcut::includesModifier() const
{
    return command || shift || option || control;
}

QString CaptureShortcut::keyEquivalent() const
{
    // An empty key falls back to "3"; otherwise only the first grapheme is used.
    return key.isEmpty() ? QStringLiteral("3") : firstCharacter(key);
}

Qt::KeyboardModifiers CaptureShortcut::eventModifiers() const
{
    Qt::KeyboardModifiers modifiers;
    // Command maps to Meta and Option to Alt, the same pairing fromKeyPress reads back.
    if (command)
        modifiers |= Qt::MetaModifier;
    if (shift)
        modifiers |= Qt::ShiftModifier;
    if (option)
        modifiers |= Qt::AltModifier;
    if (control)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

std::optional<CaptureShortcut> CaptureShortcut::from(const QKeyEvent &event)
{
    // A modifier pressed alone yields no shortcut, so recording waits for a real key.
    if (KeyCodes::isModifierKey(event.key()))
        return std::nullopt;
    // A real key press names its physical key; a synthesised one only its
    // Qt key, read as a US layout.
    const std::optional<quint32> vk = event.nativeScanCode() != 0
        ? KeyCodes::vkFromX11(event.nativeScanCode())
        : KeyCodes::vkFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
    if (!vk)
        return std::nullopt;
    return fromKeyPress(*vk, event.modifiers());
}

std::optional<CaptureShortcut> CaptureShortcut::fromKeyPress(quint32 virtualKeyCode, Qt::KeyboardModifiers modifiers)
{
    QString text;
    // Codes above 0xFFFF skip KeyCodeMap, whose lookup takes 16 bits, and go straight to the
    // character path.
    if (const auto mapped = virtualKeyCode <= 0xFFFF ? KeyCodeMap::key(quint16(virtualKeyCode)) : std::nullopt) {
        text = *mapped;
    } else {
        const QString character = firstCharacter(KeyCodes::characterIgnoringModifiers(virtualKeyCode));
        // Empty text, control characters and multi-scalar characters give none.
        if (!isSupportedShortcutKey(character))
            return std::nullopt;
        // Lower-cased so a letter is stored as "v" whatever case the key reports.
        text = character.toLower();
    }
    CaptureShortcut shortcut;
    shortcut.key = text;
    shortcut.command = modifiers.testFlag(Qt::MetaModifier);
    shortcut.shift = modifiers.testFlag(Qt::ShiftModifier);
    shortcut.option = modifiers.testFlag(Qt::AltModifier);
    shortcut.control = modifiers.testFlag(Qt::ControlModifier);
    // The received code is stored even when the text came from the character path.
    shortcut.keyCode = virtualKeyCode;
    // A key without any modifier gives none: a bare key is never accepted.
    if (!shortcut.includesModifier())
        return std::nullopt;
    return shortcut;
}

CaptureShortcut CaptureShortcut::normalizedForSystemHotKey() const
{
    // A record with a code is left as it is; only code-less ones are rewritten.
    if (keyCode)
        return *this;
    const auto base = shiftedLegacyKeys().constFind(key);
    // Keys outside the shifted table, e.g. a letter, come back unchanged and still without a code.
    if (base == shiftedLegacyKeys().constEnd())
        return *this;
    CaptureShortcut normalized = *this;
    normalized.key = *base;
    normalized.keyCode = KeyCodeMap::codes().value(*base);
    return normalized;
}

std::optional<quint32> CaptureShortcut::systemHotKeyCode() const
{
    // Lookup order: the stored code, then the key lower-cased in KeyCodeMap (a stored "V" finds
    // "v", 9), then the base key of a shifted symbol ("$" gives the code of "4").
    if (keyCode)
        return keyCode;
    const auto lower = KeyCodeMap::codes().constFind(key.toLower());
    if (lower != KeyCodeMap::codes().constEnd())
        return *lower;
    const auto base = shiftedLegacyKeys().constFind(key);
    if (base != shiftedLegacyKeys().constEnd())
        return KeyCodeMap::codes().value(*base);
    return std::nullopt;
}

bool CaptureShortcut::hasSameCombination(const CaptureShortcut &other) const
{
    // The modifiers must match exactly before the keys are compared.
    if (command != other.command || shift != other.shift || option != other.option || control != other.control)
        return false;
    const std::optional<quint32> mine = systemHotKeyCode();
    const std::optional<quint32> theirs = other.systemHotKeyCode();
    // Both keys registrable: compared by code, so a code-less "V" and a "v" with code 9 match.
    if (mine && theirs)
        return *mine == *theirs;
    // One registrable and one not never match; with neither, the texts must be equal.
    if (mine || theirs)
        return false;
    return key == other.key;
}

StrictJson::OrderedJsonObject CaptureShortcut::toJson() const
{
    StrictJson::OrderedJsonObject object;
    object.insert(QStringLiteral("key"), key)
        .insert(QStringLiteral("command"), command)
        .insert(QStringLiteral("shift"), shift)
        .insert(QStringLiteral("option"), option)
        .insert(QStringLiteral("control"), control);
    // Written as qint64 so the whole unsigned 32-bit range fits; an absent code leaves the member
    // out.
    if (keyCode)
        object.insert(QStringLiteral("keyCode"), qint64(*keyCode));
    return object;
}

std::optional<CaptureShortcut> CaptureShortcut::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto key = StrictJson::string(object, QStringLiteral("key"));
    const auto command = StrictJson::boolean(object, QStringLiteral("command"));
    const auto shift = StrictJson::boolean(object, QStringLiteral("shift"));
    const auto option = StrictJson::boolean(object, QStringLiteral("option"));
    const auto control = StrictJson::boolean(object, QStringLiteral("control"));
    // Each of the five members is required with its exact type; one failure rejects the whole
    // object.
    if (!key || !command || !shift || !option || !control)
        return std::nullopt;
    CaptureShortcut shortcut{*key, *command, *shift, *option, *control, std::nullopt};
    if (StrictJson::isPresent(object, QStringLiteral("keyCode"))) {
        const auto code = StrictJson::integer(object, QStringLiteral("keyCode"));
        // A present keyCode must be a whole number in range: -1 or 4294967296 reject the whole
        // record rather than just dropping the code.
        if (!code || *code < 0 || *code > qint64(0xFFFFFFFFu))
            return std::nullopt;
        shortcut.keyCode = quint32(*code);
    }
    return shortcut;
}

QDebug operator<<(QDebug debug, const CaptureShortcut &shortcut)
{
    // Restores the stream's spacing after nospace when the function returns.
    QDebugStateSaver saver(debug);
    debug.nospace() << "CaptureShortcut(" << shortcut.displayText() << ", key " << shortcut.key << ", code ";
    // Prints the code, or "none" for a record without one.
    if (shortcut.keyCode)
        debug << *shortcut.keyCode;
    else
        debug << "none";
    debug << ')';
    return debug;
}
