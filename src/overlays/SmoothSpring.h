#pragma once

#include <QEasingCurve>

#include <functional>

class QVariantAnimation;

// The overlays' "smooth" motion: a spring without bounce (critical damping)
// whose response is the animation's duration. The curve is the spring's step
// response 1 - (1 + ωt)·e^(-ωt) with ω = 2π per duration, scaled so it ends
// exactly at 1 when the duration is up.
//
// Use: give an animation curve() and one of the durations below, or let
// animate() restart a value animation from where it stands.
namespace SmoothSpring {

// Hover of a carousel card and its action bar, the launcher's selection.
inline constexpr int hoverMs = 140;
// Selection changes in the history overlay.
inline constexpr int selectionMs = 160;
// List changes (insertions, removals) and scrolls of the history carousel.
inline constexpr int listMs = 180;

QEasingCurve curve();

// Restarts animation from from to to over msecs on the spring curve (its
// valueChanged carries the value); with msecs 0 it stops the animation and
// calls apply(to) at once.
void animate(QVariantAnimation *animation, qreal from, qreal to, int msecs, const std::function<void(qreal)> &apply);

} // namespace SmoothSpring
