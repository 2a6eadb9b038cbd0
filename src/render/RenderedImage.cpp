/*
 * Builds the finished export picture of a capture. RenderInput::of snapshots the image, inset
 * colour, annotations and, when an editor state is given, its look and background image;
 * renderedImage(RenderInput) then returns null for a null capture, burns in annotations alone when
 * there is no state, or hands everything to ExportRenderer::render. The four-argument overload is
 * of() followed by that call.
 */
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
    return renderedImage(RenderInput::of(currentImage, currentInsetColor, editorState, annotations));
}

RenderInput RenderInput::of(const Picture &currentImage, const QColor &currentInsetColor,
                            const EditorState *editorState, const QList<AnnotationElement> &annotations)
{
    RenderInput input;
    input.currentImage = currentImage;
    input.currentInsetColor = currentInsetColor;
    input.withEditorState = editorState != nullptr;
    // With a state, the state's own annotations replace the argument.
    input.annotations = editorState ? editorState->annotations() : annotations;
    if (editorState) {
        input.look = CompositionLayout::Look::of(*editorState);
        input.backgroundImage = editorState->customBackgroundImage();
    }
    return input;
}

Picture renderedImage(const RenderInput &input)
{
    if (input.currentImage.isNull())
        return {};
    // With no annotations the capture itself comes back, so nothing is drawn.
    if (!input.withEditorState)
        return input.annotations.isEmpty() ? input.currentImage : render(input.currentImage, input.annotations);
    // A null background image is passed on as a null Picture rather than wrapped.
    return ExportRenderer::render(input.currentImage, input.annotations, input.look, input.currentInsetColor,
                                  input.backgroundImage.isNull() ? Picture() : Picture(input.backgroundImage));
}

} // namespace ImageProcessing
