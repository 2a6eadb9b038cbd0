#pragma once

#include "model/AnnotationElement.h"
#include "render/Picture.h"

#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QUuid>

#include <optional>
#include <vector>

// What the annotation canvas shows, part by part, with the widget pixels
// each part paints: the frame everything is laid out in, every annotation,
// the selection's outline and handles, and the live preview of a gesture.
// Comparing the scene last shown with the current one gives the area a
// repaint has to cover.
struct CanvasScene
{
    // Everything a part's placement depends on; when it changes, all of it moved.
    struct Frame
    {
        QSize widgetSize;
        QRectF imageRect;
        qreal zoom = 1;
        Picture capture;
        friend bool operator==(const Frame &a, const Frame &b);
    };
    struct Part
    {
        AnnotationElement element;
        QRect bounds;  // widget pixels
        // Widget pixels inside `bounds` whose colour does not depend on the
        // element's rectangle (empty: none).
        QRect steady;
    };

    Frame frame;
    std::vector<Part> annotations;  // in drawing order
    std::optional<QUuid> selectedID;
    bool selectedIsSpotlight = false;
    QRectF selectionRect;  // canvas points; the outline and handles are drawn from it
    QRect selectionBounds;
    QRect selectionHollow;  // widget pixels inside the outline it leaves alone
    // The gesture's preview changes with every pointer event; `gestureStep`
    // counts them.
    quint64 gestureStep = 0;
    QRect gestureBounds;

    // The widget pixels that differ between `shown` and `now`: each changed,
    // added or removed part where it was and where it is, less the steady
    // inside both times of a part whose rectangle alone changed (and the
    // hollow inside both outlines of a selection that was moved or resized).
    // Nothing: the whole widget (the frame changed, annotations changed
    // order, or a spotlight, which dims everything, was selected or let go).
    static std::optional<QRegion> damage(const CanvasScene &shown, const CanvasScene &now);
};
