/*
 * Holds a fixed table from key text to virtual key code, and builds its inverse on first use so
 * that key() looks up text by code without scanning. Both tables are function-local statics, built
 * once and returned by reference.
 */
#include "shortcuts/KeyCodeMap.h"

namespace KeyCodeMap {
namespace {

const QHash<quint32, QString> &keysByCode()
{
    // Built lazily from codes(). Every code in that table appears once, so each maps back to
    // exactly one key text.
    static const QHash<quint32, QString> map = [] {
        QHash<quint32, QString> inverse;
        for (auto it = codes().constBegin(); it != codes().constEnd(); ++it)
            inverse.insert(it.value(), it.key());
        return inverse;
    }();
    return map;
}

} // namespace

const QHash<QString, quint32> &codes()
{
    static const QHash<QString, quint32> map = {
        {"a", 0},   {"s", 1},   {"d", 2},   {"f", 3},   {"h", 4},   {"g", 5},   {"z", 6},   {"x", 7},
        {"c", 8},   {"v", 9},   {"b", 11},  {"q", 12},  {"w", 13},  {"e", 14},  {"r", 15},  {"y", 16},
        {"t", 17},  {"1", 18},  {"2", 19},  {"3", 20},  {"4", 21},  {"6", 22},  {"5", 23},  {"=", 24},
        {"9", 25},  {"7", 26},  {"-", 27},  {"8", 28},  {"0", 29},  {"]", 30},  {"o", 31},  {"u", 32},
        {"[", 33},  {"i", 34},  {"p", 35},  {"l", 37},  {"j", 38},  {"'", 39},  {"k", 40},  {";", 41},
        {"\\", 42}, {",", 43},  {"/", 44},  {"n", 45},  {"m", 46},  {".", 47},  {" ", 49},  {"`", 50},
    };
    return map;
}

std::optional<QString> key(quint16 code)
{
    // The 16-bit code is widened to the table's 32-bit key; a code not in the table, such as 10,
    // gives none.
    const auto it = keysByCode().constFind(quint32(code));
    if (it == keysByCode().constEnd())
        return std::nullopt;
    return *it;
}

} // namespace KeyCodeMap
