#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>

// The 48 US-ANSI character keys and the space bar, by key text and virtual
// key code. Letters are lower case only.
namespace KeyCodeMap {

// Key text → virtual key code ("v" → 9, " " → 49).
const QHash<QString, quint32> &codes();

// The key text of a 16-bit virtual key code, or none outside the 48 keys.
std::optional<QString> key(quint16 code);

} // namespace KeyCodeMap
