#pragma once

// Which rectangle of an annotation an edit writes: its rect or its pop-out.
enum class AnnotationRectTarget {
    primary,
    popout,
};
