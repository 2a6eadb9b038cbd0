#pragma once

#include "model/ClosedChoice.h"
#include "model/DeviceFrameArtwork.h"

#include <QHashFunctions>

#include <optional>

// The frame drawn around the capture in the preview and in exports.
enum class DeviceFrameStyle {
    none,
    macBook,
    iPhone,
    iPad,
    browser,
};

QString rawValue(DeviceFrameStyle style);
QString symbol(DeviceFrameStyle style);
// The overlay picture of a device style; nothing for `none` and `browser`
// (the renderers draw the browser window themselves). A new value on each call.
std::optional<DeviceFrameArtwork> artwork(DeviceFrameStyle style);

template <>
QList<DeviceFrameStyle> allCases<DeviceFrameStyle>();

inline size_t qHash(DeviceFrameStyle style, size_t seed = 0) noexcept
{
    return qHash(rawValue(style), seed);
}
