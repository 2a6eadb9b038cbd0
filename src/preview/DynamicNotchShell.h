#pragma once

#include "preview/DynamicNotchShape.h"

#include <QRectF>

#include <functional>

class QPainter;

// The black notch shell around a notch view's content: the shape filled
// opaque black, the content, a faint light rim added on top (plus-lighter)
// and a dark 1-point edge, all clipped to the shape (so only the inner half
// of each stroke shows), with two drop shadows under the whole.
//
// Use: a notch view paints its shell with dynamicNotchShell() in its paint
// event, passing the shell rectangle (the pill or the expanded size, hanging
// from the top centre) and drawing its content in the callback. For a shell
// between pill and body, pass the interpolated shape.
namespace DynamicNotchShell {

// What the two shadows can reach around rect (for repaint areas).
QRectF paintedBounds(const QRectF &rect);
// How far below the shell's lower edge its shadows still darken what lies
// behind: the far shadow's offset and its blur's reach.
qreal shadowReachBelow();

// shadows false leaves the two drop shadows out (a window cut to the shell).
void paint(QPainter &painter, const QRectF &rect, const DynamicNotchShape &shape,
           const std::function<void(QPainter &)> &content = {}, bool shadows = true);

} // namespace DynamicNotchShell

// The shell with radius and the shoulder depth of the expanded (36) or
// collapsed (0) form.
void dynamicNotchShell(QPainter &painter, const QRectF &rect, qreal radius, bool isExpanded,
                       const std::function<void(QPainter &)> &content = {});
