#include "platform/KeyCodes.h"

#include <QHash>
#include <QList>

namespace KeyCodes {
namespace {

struct KeyEntry
{
    quint32 vk;
    quint32 x11;
    // Only the X key → code direction (a second X key for the same code).
    bool inverseOnly = false;
};

// One row per physical key: virtual key code → xkb evdev key code.
const QList<KeyEntry> &entries()
{
    static const QList<KeyEntry> table = {
        // The 48 US-ANSI character keys and the space bar.
        {0, 38},   {1, 39},   {2, 40},   {3, 41},   {4, 43},   {5, 42},   {6, 52},   {7, 53},
        {8, 54},   {9, 55},   {11, 56},  {12, 24},  {13, 25},  {14, 26},  {15, 27},  {16, 29},
        {17, 28},  {18, 10},  {19, 11},  {20, 12},  {21, 13},  {22, 15},  {23, 14},  {24, 21},
        {25, 18},  {26, 16},  {27, 20},  {28, 17},  {29, 19},  {30, 35},  {31, 32},  {32, 30},
        {33, 34},  {34, 31},  {35, 33},  {37, 46},  {38, 44},  {39, 48},  {40, 45},  {41, 47},
        {42, 51},  {43, 59},  {44, 61},  {45, 57},  {46, 58},  {47, 60},  {49, 65},  {50, 49},
        // Return, Tab, Delete (backspace), Escape.
        {36, 36},  {48, 23},  {51, 22},  {53, 9},
        // Numeric keypad.
        {65, 91},  {67, 63},  {69, 86},  {75, 106}, {76, 104}, {78, 82},  {81, 125},
        {82, 90},  {83, 87},  {84, 88},  {85, 89},  {86, 83},  {87, 84},  {88, 85},
        {89, 79},  {91, 80},  {92, 81},
        // F1 ... F20. F13 is grabbed as Print Screen, the key PC keyboards
        // report as F13; the F13 key itself (XF86Tools) reads as F13 too.
        {122, 67}, {120, 68}, {99, 69},  {118, 70}, {96, 71},  {97, 72},  {98, 73},
        {100, 74}, {101, 75}, {109, 76}, {103, 95}, {111, 96}, {105, 107}, {105, 191, true},
        {107, 192}, {113, 193}, {106, 194}, {64, 195}, {79, 196}, {80, 197}, {90, 198},
        // Help is the Insert key of a PC keyboard; the Help key reads as Help too.
        {114, 118}, {114, 146, true},
        // Home, End, Page Up, Page Down, forward Delete.
        {115, 110}, {119, 115}, {116, 112}, {121, 117}, {117, 119},
        // Arrows: left, right, down, up.
        {123, 113}, {124, 114}, {125, 116}, {126, 111},
    };
    return table;
}

const QHash<quint32, quint32> &vkToX11()
{
    static const QHash<quint32, quint32> map = [] {
        QHash<quint32, quint32> m;
        for (const KeyEntry &e : entries()) {
            if (!e.inverseOnly)
                m.insert(e.vk, e.x11);
        }
        return m;
    }();
    return map;
}

const QHash<quint32, quint32> &x11ToVk()
{
    static const QHash<quint32, quint32> map = [] {
        QHash<quint32, quint32> m;
        for (const KeyEntry &e : entries())
            m.insert(e.x11, e.vk);
        return m;
    }();
    return map;
}

const QHash<int, quint32> &qtKeyToVk()
{
    static const QHash<int, quint32> map = {
        {Qt::Key_A, 0},  {Qt::Key_S, 1},  {Qt::Key_D, 2},  {Qt::Key_F, 3},  {Qt::Key_H, 4},
        {Qt::Key_G, 5},  {Qt::Key_Z, 6},  {Qt::Key_X, 7},  {Qt::Key_C, 8},  {Qt::Key_V, 9},
        {Qt::Key_B, 11}, {Qt::Key_Q, 12}, {Qt::Key_W, 13}, {Qt::Key_E, 14}, {Qt::Key_R, 15},
        {Qt::Key_Y, 16}, {Qt::Key_T, 17}, {Qt::Key_O, 31}, {Qt::Key_U, 32}, {Qt::Key_I, 34},
        {Qt::Key_P, 35}, {Qt::Key_L, 37}, {Qt::Key_J, 38}, {Qt::Key_K, 40}, {Qt::Key_N, 45},
        {Qt::Key_M, 46},
        {Qt::Key_1, 18}, {Qt::Key_2, 19}, {Qt::Key_3, 20}, {Qt::Key_4, 21}, {Qt::Key_5, 23},
        {Qt::Key_6, 22}, {Qt::Key_7, 26}, {Qt::Key_8, 28}, {Qt::Key_9, 25}, {Qt::Key_0, 29},
        {Qt::Key_Equal, 24}, {Qt::Key_Minus, 27}, {Qt::Key_BracketRight, 30},
        {Qt::Key_BracketLeft, 33}, {Qt::Key_Apostrophe, 39}, {Qt::Key_Semicolon, 41},
        {Qt::Key_Backslash, 42}, {Qt::Key_Comma, 43}, {Qt::Key_Slash, 44}, {Qt::Key_Period, 47},
        {Qt::Key_Space, 49}, {Qt::Key_QuoteLeft, 50},
        // The shifted symbols of a US layout sit on the keys above.
        {Qt::Key_Exclam, 18}, {Qt::Key_At, 19}, {Qt::Key_NumberSign, 20}, {Qt::Key_Dollar, 21},
        {Qt::Key_Percent, 23}, {Qt::Key_AsciiCircum, 22}, {Qt::Key_Ampersand, 26},
        {Qt::Key_Asterisk, 28}, {Qt::Key_ParenLeft, 25}, {Qt::Key_ParenRight, 29},
        {Qt::Key_Underscore, 27}, {Qt::Key_Plus, 24}, {Qt::Key_BraceLeft, 33},
        {Qt::Key_BraceRight, 30}, {Qt::Key_Colon, 41}, {Qt::Key_QuoteDbl, 39}, {Qt::Key_Bar, 42},
        {Qt::Key_Less, 43}, {Qt::Key_Greater, 47}, {Qt::Key_Question, 44},
        {Qt::Key_AsciiTilde, 50},
        {Qt::Key_Return, 36}, {Qt::Key_Enter, 76}, {Qt::Key_Tab, 48}, {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53}, {Qt::Key_Delete, 117}, {Qt::Key_Home, 115}, {Qt::Key_End, 119},
        {Qt::Key_PageUp, 116}, {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},
        {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126}, {Qt::Key_Help, 114},
        {Qt::Key_Insert, 114}, {Qt::Key_Print, 105},
        {Qt::Key_F1, 122}, {Qt::Key_F2, 120}, {Qt::Key_F3, 99}, {Qt::Key_F4, 118},
        {Qt::Key_F5, 96}, {Qt::Key_F6, 97}, {Qt::Key_F7, 98}, {Qt::Key_F8, 100},
        {Qt::Key_F9, 101}, {Qt::Key_F10, 109}, {Qt::Key_F11, 103}, {Qt::Key_F12, 111},
        {Qt::Key_F13, 105}, {Qt::Key_F14, 107}, {Qt::Key_F15, 113}, {Qt::Key_F16, 106},
        {Qt::Key_F17, 64}, {Qt::Key_F18, 79}, {Qt::Key_F19, 80}, {Qt::Key_F20, 90},
    };
    return map;
}

const QHash<int, quint32> &qtKeypadKeyToVk()
{
    static const QHash<int, quint32> map = {
        {Qt::Key_0, 82}, {Qt::Key_1, 83}, {Qt::Key_2, 84}, {Qt::Key_3, 85}, {Qt::Key_4, 86},
        {Qt::Key_5, 87}, {Qt::Key_6, 88}, {Qt::Key_7, 89}, {Qt::Key_8, 91}, {Qt::Key_9, 92},
        {Qt::Key_Period, 65}, {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69}, {Qt::Key_Slash, 75},
        {Qt::Key_Enter, 76}, {Qt::Key_Minus, 78}, {Qt::Key_Equal, 81},
    };
    return map;
}

const QHash<quint32, QString> &characters()
{
    static const QHash<quint32, QString> map = [] {
        QHash<quint32, QString> m;
        const auto privateUse = [](char16_t code) { return QString(QChar(code)); };
        // F1 ... F20 in order are U+F704 ... U+F717.
        const quint32 functionKeys[] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                        103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
        for (int i = 0; i < 20; ++i)
            m.insert(functionKeys[i], privateUse(char16_t(0xF704 + i)));
        m.insert(126, privateUse(0xF700)); // up
        m.insert(125, privateUse(0xF701)); // down
        m.insert(123, privateUse(0xF702)); // left
        m.insert(124, privateUse(0xF703)); // right
        m.insert(117, privateUse(0xF728)); // forward delete
        m.insert(115, privateUse(0xF729)); // home
        m.insert(119, privateUse(0xF72B)); // end
        m.insert(116, privateUse(0xF72C)); // page up
        m.insert(121, privateUse(0xF72D)); // page down
        m.insert(114, privateUse(0xF746)); // help
        const QList<QPair<quint32, QString>> keypad = {
            {65, "."}, {67, "*"}, {69, "+"}, {75, "/"}, {78, "-"}, {81, "="},
            {82, "0"}, {83, "1"}, {84, "2"}, {85, "3"}, {86, "4"},
            {87, "5"}, {88, "6"}, {89, "7"}, {91, "8"}, {92, "9"},
        };
        for (const auto &[vk, text] : keypad)
            m.insert(vk, text);
        m.insert(76, QString(QChar(0x03)));  // keypad enter
        m.insert(36, QString(QChar(0x0D)));  // return
        m.insert(48, QString(QChar(0x09)));  // tab
        m.insert(53, QString(QChar(0x1B)));  // escape
        m.insert(51, QString(QChar(0x7F)));  // delete (backspace)
        return m;
    }();
    return map;
}

} // namespace

std::optional<quint32> vkFromX11(quint32 x11KeyCode)
{
    const auto it = x11ToVk().constFind(x11KeyCode);
    if (it == x11ToVk().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<quint32> x11FromVk(quint32 vk)
{
    const auto it = vkToX11().constFind(vk);
    if (it == vkToX11().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<quint32> vkFromQtKey(int qtKey, bool keypad)
{
    if (keypad) {
        const auto it = qtKeypadKeyToVk().constFind(qtKey);
        if (it != qtKeypadKeyToVk().constEnd())
            return *it;
    }
    const auto it = qtKeyToVk().constFind(qtKey);
    if (it == qtKeyToVk().constEnd())
        return std::nullopt;
    return *it;
}

bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

QString characterIgnoringModifiers(quint32 vk)
{
    return characters().value(vk);
}

bool isFunctionKey(quint32 vk)
{
    switch (vk) {
    case 122: case 120: case 99: case 118: case 96: case 97: case 98: case 100: case 101:
    case 109: case 103: case 111: case 105: case 107: case 113: case 106: case 64: case 79:
    case 80: case 90:
        return true;
    default:
        return false;
    }
}

} // namespace KeyCodes
