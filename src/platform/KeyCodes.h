#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Physical key codes. Shortcuts are stored with the virtual key codes of the
// US-ANSI layout that the original desktop program uses ("v" is 9, Space 49),
// so stored and synced records stay valid on every machine. Only this table
// knows what such a code is on X11.
//
// X11 key codes are those of the xkb "evdev" key codes (evdev number + 8),
// the set every current X server uses. A key is known by its position, never
// by the letter the active layout puts on it.
namespace KeyCodes {

// Virtual key codes the program's own key handling names.
inline constexpr quint32 vkReturn = 36;
inline constexpr quint32 vkDelete = 51;
inline constexpr quint32 vkEscape = 53;
inline constexpr quint32 vkKeypadEnter = 76;
inline constexpr quint32 vkForwardDelete = 117;
inline constexpr quint32 vkLeft = 123;
inline constexpr quint32 vkRight = 124;
inline constexpr quint32 vkDown = 125;
inline constexpr quint32 vkUp = 126;

// The virtual key code of an X11 key code, or none for keys that have no
// counterpart (modifiers, media keys, ...). Several X keys may share one code
// (Insert and Help; Print and F13).
std::optional<quint32> vkFromX11(quint32 x11KeyCode);

// The X11 key code to grab for a virtual key code, or none when that key does
// not exist on a PC keyboard (the ISO section key 10, codes beyond the table).
std::optional<quint32> x11FromVk(quint32 vk);

// The virtual key code of a Qt key, for events that carry no native code
// (synthesised key events); a US layout is assumed. keypad selects the
// numeric keypad for digits and operators.
std::optional<quint32> vkFromQtKey(int qtKey, bool keypad);

// Shift, Control, Alt, Super/Meta, Caps Lock, Num Lock, AltGr and the like:
// keys that never make a shortcut on their own.
bool isModifierKey(int qtKey);

// The character a key reports with no modifiers held, for keys outside the
// 48 US-ANSI character keys: the private-use characters of function, arrow
// and navigation keys (F1 is U+F704, Up U+F700), ASCII for the keypad, and
// control characters for Return, Tab, Escape and Delete. Empty for unknown
// codes. Stored records carry these characters, so they must match exactly.
QString characterIgnoringModifiers(quint32 vk);

// F1 ... F20. Print Screen is F13 here, as PC keyboards report it.
bool isFunctionKey(quint32 vk);

} // namespace KeyCodes
