#pragma once

#include "model/ClosedChoice.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

// The editor's annotation tool. The raw value is the label shown to the user.
enum class AnnotationTool {
    cursor,
    crop,
    smartRedact,
    rectangle,
    filledRectangle,
    ellipse,
    line,
    arrow,
    text,
    pixelate,
    blur,
    magnify,
    spotlight,
    counter,
    cursorStamp,
    pencil,
    highlighter,
};

QString rawValue(AnnotationTool tool);
// Icon key of the tool (an icon set maps these names to pictures).
QString symbol(AnnotationTool tool);

template <>
QList<AnnotationTool> allCases<AnnotationTool>();

namespace AnnotationTools {
// The tools of the editor's top bar, in order.
const QList<AnnotationTool> &toolbarTools();
} // namespace AnnotationTools

inline size_t qHash(AnnotationTool tool, size_t seed = 0) noexcept
{
    return qHash(rawValue(tool), seed);
}
