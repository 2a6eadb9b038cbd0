#include "canvas/CanvasScene.h"

#include <QHash>

namespace {

// The four doubles, exactly (QRectF's == is fuzzy).
bool identical(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Whether the two differ in their rectangle alone.
bool onlyRectDiffers(const AnnotationElement &a, const AnnotationElement &b)
{
    AnnotationElement moved = b;
    moved.rect = a.rect;
    return moved == a;
}

} // namespace

bool operator==(const CanvasScene::Frame &a, const CanvasScene::Frame &b)
{
    return a.widgetSize == b.widgetSize && identical(a.imageRect, b.imageRect) && a.zoom == b.zoom
        && a.capture.isSameObject(b.capture);
}

std::optional<QRegion> CanvasScene::damage(const CanvasScene &shown, const CanvasScene &now)
{
    if (!(shown.frame == now.frame))
        return std::nullopt;
    if (shown.selectedID != now.selectedID && (shown.selectedIsSpotlight || now.selectedIsSpotlight))
        return std::nullopt;

    QHash<QUuid, qsizetype> before;
    for (qsizetype i = 0; i < qsizetype(shown.annotations.size()); ++i)
        before.insert(shown.annotations[std::size_t(i)].element.id, i);
    QRegion region;
    qsizetype lastKept = -1;
    for (const Part &part : now.annotations) {
        const auto found = before.constFind(part.element.id);
        if (found == before.constEnd()) {
            region += part.bounds;
            continue;
        }
        // An element drawn before one it used to be drawn after: the order
        // of everything over it changed.
        if (*found < lastKept)
            return std::nullopt;
        lastKept = *found;
        const Part &old = shown.annotations[std::size_t(*found)];
        if (old.element != part.element || !identical(old.element.rect, part.element.rect)
            || old.bounds != part.bounds) {
            QRegion changed = QRegion(old.bounds) + part.bounds;
            // Whatever lies inside both steady areas (this part's pixels
            // there, and what is drawn over them) is as it was.
            if (onlyRectDiffers(old.element, part.element))
                changed -= QRegion(old.steady.intersected(part.steady));
            region += changed;
        }
        before.erase(found);
    }
    for (const qsizetype removed : std::as_const(before))
        region += shown.annotations[std::size_t(removed)].bounds;

    if (shown.selectedID != now.selectedID || !identical(shown.selectionRect, now.selectionRect)) {
        QRegion changed = QRegion(shown.selectionBounds) + now.selectionBounds;
        changed -= QRegion(shown.selectionHollow.intersected(now.selectionHollow));
        region += changed;
    }
    if (shown.gestureStep != now.gestureStep || shown.gestureBounds != now.gestureBounds) {
        region += shown.gestureBounds;
        region += now.gestureBounds;
    }
    return region;
}
