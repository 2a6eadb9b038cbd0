/*
 * Paints the crop draft's dashed outline, and reports the area it covers, while the crop tool is
 * selected; under any other tool both painting and bounds go to DrawGesture.
 */
#include "canvas/CropGesture.h"

#include "canvas/CanvasChromePainter.h"
#include "canvas/CanvasGeometry.h"
#include "model/EditorState.h"

void CropGesture::paint(QPainter &painter, const QRectF &imageRect, AnnotationImagery &imagery)
{
    if (state()->selectedTool() != AnnotationTool::crop) {
        DrawGesture::paint(painter, imageRect, imagery);
        return;
    }
    if (draft())
        CanvasChromePainter::drawCropDraft(painter, CanvasGeometry::rectInImage(draft()->unitRect, imageRect));
}

QRectF CropGesture::paintBounds(const QRectF &imageRect, qreal deviceScale, const QPaintDevice *device) const
{
    if (state()->selectedTool() != AnnotationTool::crop)
        return DrawGesture::paintBounds(imageRect, deviceScale, device);
    // With no draft dragged out yet, nothing is painted, so the bounds are empty.
    if (!draft())
        return QRectF();
    // The outline's 2-point dashes are centred on the rectangle's edge.
    return CanvasGeometry::rectInImage(draft()->unitRect, imageRect).adjusted(-2, -2, 2, 2);
}
