#pragma once

#include "model/ClosedChoice.h"

#include <QHashFunctions>

// The kind of a capture. The raw value is the label shown to the user.
enum class CaptureMode {
    area,
    app,
    window,
    fullscreen,
    timer,
    scrolling,
    ocr,
    recording,
};

QString rawValue(CaptureMode mode);
QString symbol(CaptureMode mode);

template <>
QList<CaptureMode> allCases<CaptureMode>();

namespace CaptureModes {
// The capture buttons of the editor window, in order.
const QList<CaptureMode> &toolbarModes();
} // namespace CaptureModes

inline size_t qHash(CaptureMode mode, size_t seed = 0) noexcept
{
    return qHash(rawValue(mode), seed);
}
