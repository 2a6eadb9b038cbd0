#pragma once

#include "model/AnnotationElement.h"
#include "render/Picture.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class EditorState;

// What an export (a copy, a pin, a save) may cost, checked before any of it is
// drawn: a picture of at most maximumPixels pixels, and no more memory than
// the machine has free. Sizes are in pixels, as reals, so absurd values from
// a stored preset cannot overflow. Synchronous, no state.
namespace ExportBudget {

// The largest picture an export makes: 250 megapixels (1 GB of pixels).
constexpr qreal maximumPixels = 250e6;
// Bytes a pixel of a rendered picture holds.
constexpr qreal bytesPerPixel = 4;

// What ImageProcessing::renderedImage() will make for these arguments,
// worked out from the geometry alone: its pixel size (empty without a
// capture), and whether it draws a new picture at all (with nothing to add
// it hands back the capture itself).
struct RenderPlan
{
    QSizeF pixels;
    bool drawn = false;
};
RenderPlan renderPlan(const Picture &currentImage, const EditorState *editorState,
                      const QList<AnnotationElement> &annotations);
// The pixel size of `rendered` at an export size of `percent` (as
// CaptureStore::scaled: clamped to 25…200 %, unchanged within 1 % of 100 %).
QSizeF scaledPixelSize(const QSizeF &rendered, double percent);

// The memory an export needs at its peak, over the capture it starts from:
// a drawn picture and the one it is drawn from, plus the scaled output when
// it has one (`output` empty: none).
qreal bytesNeeded(const RenderPlan &rendered, const QSizeF &output = QSizeF());

// Why an export of this size is not made, as a sentence, or nothing when it
// may go ahead. `availableBytes` is the memory the machine can spare (none:
// unknown, not checked).
std::optional<QString> refusal(const RenderPlan &rendered, const QSizeF &output,
                               std::optional<qint64> availableBytes);

} // namespace ExportBudget
