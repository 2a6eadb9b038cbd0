#pragma once

#include <QList>
#include <QString>

#include <optional>

// Shared helpers of the closed choices (AnnotationTool, CaptureMode, ...).
// Each choice provides `QString rawValue(E)` and specialises `allCases<E>()`;
// `fromRawValue<E>()` then matches a text against the raw values in declaration
// order, exactly and case-sensitively, without trimming.
template <typename E>
QList<E> allCases();

template <typename E>
std::optional<E> fromRawValue(const QString &raw)
{
    for (E value : allCases<E>()) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}
