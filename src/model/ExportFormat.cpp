/*
 * Maps each export format to the raw text presets keep, and lists every format in declaration
 * order; the header's qHash hashes that same raw text.
 */
#include "model/ExportFormat.h"

QString rawValue(ExportFormat format)
{
    switch (format) {
    case ExportFormat::png: return QStringLiteral("PNG");
    case ExportFormat::jpeg: return QStringLiteral("JPEG");
    case ExportFormat::tiff: return QStringLiteral("TIFF");
    case ExportFormat::mp4: return QStringLiteral("MP4");
    case ExportFormat::velmorax: return QStringLiteral("Velmorax");
    }
    return {};
}

template <>
QList<ExportFormat> allCases<ExportFormat>()
{
    return {ExportFormat::png, ExportFormat::jpeg, ExportFormat::tiff, ExportFormat::mp4, ExportFormat::velmorax};
}
