#pragma once

#include "model/AnnotationElement.h"
#include "render/CompositionLayout.h"
#include "render/Picture.h"

#include <QColor>
#include <QList>

class EditorState;

namespace ImageProcessing {

// The inset colour of an export whose editor does not balance it
// automatically: #1A1C20.
QColor defaultInsetColor();

// The finished export image of a capture, as copy, pin, save and the quick
// previews use it:
// - no capture (a null picture): a null picture;
// - the annotations burned in: the editor state's own list when a state is
//   given (the argument is then ignored), else the argument;
// - without an editor state nothing more: no device frame, no backdrop;
// - with one, the state's device frame, then the backdrop composition with
//   the state's look. Inset, corner radius and shadow are drawn as 0 only
//   when a background image and a device frame are both set (the padding
//   always applies). The inset band is currentInsetColor when the state
//   balances colours automatically, else defaultInsetColor().
// With a state the whole export is drawn in one pass into its output
// (ExportRenderer::render). Steps with nothing to do hand back their input,
// so with no annotations, no frame, the empty backdrop and no background
// image the result is currentImage itself (the same Picture object).
Picture renderedImage(const Picture &currentImage, const QColor &currentInsetColor,
                      const EditorState *editorState, const QList<AnnotationElement> &annotations);

// Everything renderedImage() reads, taken at one moment on the main thread
// (where the editor state lives); the picture is then drawn from it on any
// thread, and later edits do not reach it.
struct RenderInput
{
    Picture currentImage;
    QColor currentInsetColor;
    // Without an editor state only the annotations are burned in.
    bool withEditorState = false;
    QList<AnnotationElement> annotations;
    CompositionLayout::Look look;
    QImage backgroundImage;

    static RenderInput of(const Picture &currentImage, const QColor &currentInsetColor,
                          const EditorState *editorState, const QList<AnnotationElement> &annotations);
};
// The same picture as renderedImage() of the arguments the input was taken from.
Picture renderedImage(const RenderInput &input);

} // namespace ImageProcessing
