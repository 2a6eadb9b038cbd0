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
