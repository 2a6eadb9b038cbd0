#include "render/RenderedImage.h"

#include "model/ColorHex.h"
#include "model/EditorState.h"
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
    const Picture annotated = drawn.isEmpty() ? currentImage : render(currentImage, drawn);
    if (!editorState || annotated.isNull())
        return annotated;

    const Picture framed = applyDeviceFrame(annotated, editorState->selectedDeviceFrame());
    const QImage &background = editorState->customBackgroundImage();
    const bool flattened = !background.isNull() && editorState->selectedDeviceFrame() != DeviceFrameStyle::none;
    return compose(framed, editorState->selectedPreset(), editorState->padding(),
                   flattened ? 0 : editorState->inset(), flattened ? 0 : editorState->cornerRadius(),
                   flattened ? 0 : editorState->shadow(), editorState->ratio(), editorState->alignment(),
                   editorState->autoBalance() ? currentInsetColor : defaultInsetColor(),
                   background.isNull() ? Picture() : Picture(background));
}

} // namespace ImageProcessing
