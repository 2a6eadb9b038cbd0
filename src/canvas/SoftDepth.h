#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QTransform>

class QPainter;

// The rims and shadows of a panel (softDepth), drawn with a QPainter:
// - outer rim: the panel shape stroked 1 pt wide on its outline with a
//   gradient from the top-left to the bottom-right corner through white 0.18,
//   white 0.055 and black 0.16, added onto what lies below (plus blending);
// - inner rim: the shape inset by 1 pt, radius max(radius - 1, 0), stroked
//   1 pt wide in black 0.10, multiplied;
// - a wide shadow, black 0.28, blur 20, 16 pt down, and a contact shadow,
//   black 0.18, blur 1, 1 pt down.
// The shadows are cast by the panel shape (the views that carry softDepth
// paint a surface in it) and come from the shadow painter's nine-patch cache.
// The contact shadow is cast by the panel alone, not also by the wide
// shadow under it (a 5 % darkening of an already soft shadow, left out).
namespace SoftDepth {

// How far the shadows reach beyond the panel on each side.
QMarginsF shadowReach();
// Both shadows, to be painted under the panel.
void paintShadows(QPainter &painter, const QRectF &panel, qreal radius);
// Makes the pieces of both shadows that paintShadows() takes on a widget
// painter (no transform of its own, antialiased) whose widget is `window`
// large and whose window goes to device pixels by `toDevice`
// (PointPainting::windowToDevicePixels()), without drawing; safe on any
// thread.
void prepareShadows(const QRectF &panel, qreal radius, const QRect &window, const QTransform &toDevice);
// Both rims, to be painted over the panel's content.
void paintRims(QPainter &painter, const QRectF &panel, qreal radius);
// The outer rim alone (the inner one lies wholly inside the panel).
void paintOuterRim(QPainter &painter, const QRectF &panel, qreal radius);

} // namespace SoftDepth
