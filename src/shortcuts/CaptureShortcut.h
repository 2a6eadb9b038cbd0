#pragma once

#include "model/StrictJson.h"

#include <QJsonValue>
#include <QString>
#include <Qt>
#include <QtGlobal>

#include <optional>

class QDebug;
class QKeyEvent;

// One keyboard shortcut: a key and the modifier keys held with it.
//
// keyCode is the US-ANSI virtual key code of the original desktop program
// ("v" is 9), never an X11 code, so stored and synced records stay portable;
// platform/KeyCodes maps it to the key to grab.
struct CaptureShortcut
{
    // The key's text: lower-case letters, " " for the space bar, unshifted
    // US-ANSI characters for digits and punctuation, else the one character
    // the key reports.
    QString key;
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;
    std::optional<quint32> keyCode;

    static const CaptureShortcut &defaultArea();
    static const CaptureShortcut &defaultApp();
    static const CaptureShortcut &defaultWindow();
    static const CaptureShortcut &defaultFullScreen();
    static const CaptureShortcut &defaultTimer();
    static const CaptureShortcut &defaultLauncher();
    static const CaptureShortcut &defaultCaptureHistory();

    // ⌃⌥⇧⌘ glyphs of the held modifiers, then "Space" or the key upper-cased.
    QString displayText() const;
    bool includesModifier() const;
    // The menu key equivalent: the first character of key, "3" when empty.
    QString keyEquivalent() const;
    // control → Ctrl, shift → Shift, option → Alt, command → Meta (Super).
    Qt::KeyboardModifiers eventModifiers() const;

    // A shortcut from a key press, or none: modifier presses, keys without a
    // virtual key code, keys whose character is a control character, and
    // presses without Command, Shift, Option or Control give none.
    static std::optional<CaptureShortcut> from(const QKeyEvent &event);
    // The same from an already resolved virtual key code.
    static std::optional<CaptureShortcut> fromKeyPress(quint32 virtualKeyCode, Qt::KeyboardModifiers modifiers);

    // The shortcut to register system-wide: a shifted symbol stored without
    // key code ("$") becomes its base key with that key's code ("4", 21);
    // modifiers stay as they are.
    CaptureShortcut normalizedForSystemHotKey() const;
    // The virtual key code to register, or none when the key cannot be.
    std::optional<quint32> systemHotKeyCode() const;

    // True when both shortcuts press the same physical keys: the same key to
    // register (a stored "V" and a recorded "v" are one key) and the same
    // modifiers. Shortcuts whose key cannot be registered compare by text.
    bool hasSameCombination(const CaptureShortcut &other) const;

    // The stored JSON form: "key", "command", "shift", "option", "control"
    // and, only when present, "keyCode".
    StrictJson::OrderedJsonObject toJson() const;
    // Strict reading of that form; none for a missing or mistyped member or
    // a key code that is not a whole number in 0 ... 4294967295. Unknown
    // members are ignored; nothing is normalized.
    static std::optional<CaptureShortcut> fromJson(const QJsonValue &value);

    friend bool operator==(const CaptureShortcut &, const CaptureShortcut &) = default;
};

QDebug operator<<(QDebug debug, const CaptureShortcut &shortcut);
