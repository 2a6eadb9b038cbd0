#pragma once

#include <QEasingCurve>

class QVariantAnimation;

// The "smooth" motion of the overlays: a spring without bounce (damping
// fraction 1) whose response is the given duration. It is approximated by a
// critically damped step, 1 - (1 + 2πt)·e^(-2πt), scaled to reach exactly 1
// at the end of the duration, so an animation ends where it is aimed.
//
// Use: hover (0.14 s on shelf cards, 0.16 s on quick previews) and the shelf's
// list changes and scroll (0.18 s) run QVariantAnimations set up by start().
namespace SmoothAnimation {

inline constexpr int hoverCardMs = 140;
inline constexpr int hoverPreviewMs = 160;
inline constexpr int listChangeMs = 180;

QEasingCurve curve();
// The curve's value at progress t (0 ... 1).
qreal value(qreal t);

// Restarts animation from `from` to `to` over durationMs with the smooth curve.
void start(QVariantAnimation *animation, qreal from, qreal to, int durationMs);

} // namespace SmoothAnimation
