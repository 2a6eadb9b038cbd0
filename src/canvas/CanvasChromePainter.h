#pragma once

#include <QRectF>

class QPainter;

// What the canvas draws over the annotations to edit them: the selected
// element's dashed outline, its corner handles and the crop draft. Lengths
// are canvas points; the painter's state is restored afterwards.
namespace CanvasChromePainter {

// Outline of the selected element: rounded 10, white 0.88, 2 wide, dashes
// 7 on / 5 off, with a shadow (black 0.34, radius 8, 4 down).
void drawSelectionOutline(QPainter &painter, const QRectF &rect);
// One resize handle centred on `centre`: a 12-point white dot ringed in
// black 0.36, with the outline's shadow.
void drawHandle(QPainter &painter, const QPointF &centre);
// The crop rectangle being dragged: rounded 2, dashed white 2 wide over a
// yellow fill of 0.08.
void drawCropDraft(QPainter &painter, const QRectF &rect);

} // namespace CanvasChromePainter
