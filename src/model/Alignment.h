#pragma once

#include "model/ClosedChoice.h"

// Placement of the capture surface in a canvas that the ratio made larger.
enum class Alignment {
    topLeading,
    top,
    topTrailing,
    leading,
    center,
    trailing,
    bottomLeading,
    bottom,
    bottomTrailing,
};

template <>
QList<Alignment> allCases<Alignment>();

// The key a preset record stores for the alignment ("topLeading", ..., "center").
QString storageKey(Alignment alignment);
// The alignment of a stored key, compared exactly and case-sensitively;
// anything unknown (the empty key, other letter case) gives `center`.
Alignment alignmentFromStorageKey(const QString &key);
