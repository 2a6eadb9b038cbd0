#include "render/RenderedImage.h"

#include "model/ColorHex.h"
#include "model/EditorState.h"
#include "render/ExportRenderer.h"
#include "render/ImageProcessing.h"

namespace ImageProcessing {

QColor defaultInsetColor()
{
    return colorFromHex(0x1A1C20);
}

Picture renderedImage(const Picture &currentImage, const QColor &currentInsetColor,
                      const EditorState *editorState, const QList<AnnotationElement> &annotations)
{
    if (currentImage.isNull())
        return {};

    const QList<AnnotationElement> &drawn = editorState ? editorState->annotations() : annotations;
    if (!editorState)
        return drawn.isEmpty() ? currentImage : render(currentImage, drawn);
    const QImage &background = editorState->customBackgroundImage();
    return ExportRenderer::render(currentImage, drawn, CompositionLayout::Look::of(*editorState), currentInsetColor,
                                  background.isNull() ? Picture() : Picture(background));
}

} // namespace ImageProcessing
