#pragma once

#include "model/ClosedChoice.h"

#include <QHashFunctions>

// The file format of a save. Presets keep the raw value.
enum class ExportFormat {
    png,
    jpeg,
    tiff,
    mp4,
    velmorax,
};

QString rawValue(ExportFormat format);

template <>
QList<ExportFormat> allCases<ExportFormat>();

inline size_t qHash(ExportFormat format, size_t seed = 0) noexcept
{
    return qHash(rawValue(format), seed);
}
