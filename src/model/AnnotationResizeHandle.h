#pragma once

#include "model/ClosedChoice.h"

// A corner of an annotation rectangle. Top is the smaller y of unit coordinates,
// left the smaller x. Used for the resize handles and for the corner a drag
// started from.
enum class AnnotationResizeHandle {
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
};

template <>
inline QList<AnnotationResizeHandle> allCases<AnnotationResizeHandle>()
{
    return {AnnotationResizeHandle::topLeft, AnnotationResizeHandle::topRight,
            AnnotationResizeHandle::bottomLeft, AnnotationResizeHandle::bottomRight};
}
