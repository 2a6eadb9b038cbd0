#pragma once

#include "model/AnnotationElement.h"
#include "render/CompositionLayout.h"
#include "render/ExportBands.h"
#include "render/ImageProcessing.h"
#include "render/Picture.h"

#include <QColor>
#include <QList>

// The finished export drawn in one pass: the layout of the whole picture is
// worked out first (CompositionLayout), the output is allocated once, and
// every layer is painted straight into it with the same layer functions the
// editor's preview uses: the backdrop and the surface only where the capture
// does not cover them, the device frame, the capture once at its final
// place, the annotations through the painter's transform in register with
// the capture's pixels, the frame's upper layer. No picture of the burned
// capture or of the framed capture is made on the way.
//
// The pixels are those of burning in (ImageProcessing::render), framing
// (applyDeviceFrame) and composing (ImageProcessing::compose) one after the
// other, up to rounding where layers are blended (and on the antialiased
// edge of a rounded corner, where the capture and each annotation go through
// the clip one after the other rather than as one burned picture).
namespace ExportRenderer {

// The export of `capture` with `annotations` in `look` (its background
// picture, when it has one, is `backgroundImage`). `currentInsetColor`: the
// inset colour when the look balances colours automatically. A null picture
// for a null capture; the capture itself when there is nothing to draw;
// the stepped way's result when the output cannot be allocated in one piece.
// A large output is painted in bands of `bandRows` rows on several threads
// (ExportBands); the pixels do not depend on the bands.
Picture render(const Picture &capture, const QList<AnnotationElement> &annotations,
               const CompositionLayout::Look &look, const QColor &currentInsetColor,
               const Picture &backgroundImage,
               const ImageProcessing::Filters &filters = ImageProcessing::Filters::standard(),
               int bandRows = ExportBands::kRows);

// The same export made step by step: burn-in, frame, composition, each into
// a picture of its own. Kept as the fallback of render().
Picture renderInSteps(const Picture &capture, const QList<AnnotationElement> &annotations,
                      const CompositionLayout::Look &look, const QColor &currentInsetColor,
                      const Picture &backgroundImage,
                      const ImageProcessing::Filters &filters = ImageProcessing::Filters::standard());

} // namespace ExportRenderer
