/*
 * Turns 0xRRGGBB numbers into QColor values, and builds the shared standard colours from them.
 * Each named colour is made anew on every call.
 */
#include "model/ColorHex.h"

#include <algorithm>
#include <cmath>

QColor colorFromHex(quint64 hex, double alpha)
{
    // Each channel is one byte of the number, scaled to 0...1. For 0xFF8000, red is 255/255 = 1,
    // green is 128/255 ≈ 0.502 and blue is 0.
    const double red = double((hex >> 16) & 0xFF) / 255.0;
    const double green = double((hex >> 8) & 0xFF) / 255.0;
    const double blue = double(hex & 0xFF) / 255.0;
    const double opacity = std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0);
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

namespace StandardColor {

QColor clear() { return colorFromHex(0x000000, 0.0); }
QColor black() { return colorFromHex(0x000000); }
QColor white() { return colorFromHex(0xFFFFFF); }
QColor red() { return colorFromHex(0xF2453D); }
QColor orange() { return colorFromHex(0xFF9A1F); }
QColor yellow() { return colorFromHex(0xFFD21F); }
QColor green() { return colorFromHex(0x34C26A); }
QColor blue() { return colorFromHex(0x1E7BFF); }
QColor purple() { return colorFromHex(0xA855F0); }
QColor pink() { return colorFromHex(0xFF3B7F); }
QColor cyan() { return colorFromHex(0x2EC4E6); }

} // namespace StandardColor
