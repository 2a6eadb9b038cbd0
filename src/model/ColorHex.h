#pragma once

#include <QColor>
#include <QtGlobal>

// Every fixed colour of the program is written as a 24-bit 0xRRGGBB number.
// Only the low 24 bits count. The opacity is clamped to 0...1 (a value
// outside that range would make an invalid QColor); NaN counts as opaque.
QColor colorFromHex(quint64 hex, double alpha = 1.0);

// The named standard colours. Linux has no system palette to take them from,
// so they are fixed here once and shared by the catalogues, the export
// renderer and the canvas.
namespace StandardColor {
QColor clear();
QColor black();
QColor white();
QColor red();
QColor orange();
QColor yellow();
QColor green();
QColor blue();
QColor purple();
QColor pink();
QColor cyan();
} // namespace StandardColor
