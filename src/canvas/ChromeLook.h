#pragma once

#include <QColor>

// Colours and metrics of the program's chrome, in one place: the panel
// material, the rims and shadows every panel carries, the icon and test
// buttons and the section titles. Lengths are points (logical pixels).
//
// The panel material: X11 has no system glass and no portable backdrop blur,
// so every "glass" and "material" surface is one translucent dark fill; a
// panel inside our own window may blur what lies under it itself
// (PanelDecoration::setBlursBackdrop), and a floating panel, over other
// windows it cannot read, fills it opaque.
namespace ChromeLook {

inline QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

inline QColor black(qreal opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// Panels (glassPanel, and the thin material under a selected icon button).
inline QColor panelMaterial()
{
    return QColor::fromRgbF(0.11f, 0.115f, 0.13f, 0.86f);
}
inline QColor thinMaterial()
{
    return QColor::fromRgbF(0.16f, 0.17f, 0.19f, 0.62f);
}
// The update banner's material, lighter than the top bar it floats over.
inline QColor bannerMaterial()
{
    return QColor::fromRgbF(0.16f, 0.17f, 0.19f, 0.86f);
}
// How strongly a panel that blurs its backdrop blurs it (standard
// deviation, points).
constexpr qreal materialBlurSigma = 10;

// softDepth: outer rim gradient (top-leading to bottom-trailing), inner rim,
// wide shadow and contact shadow.
constexpr qreal rimWidth = 1;
constexpr qreal outerRimOpacities[3] = {0.18, 0.055, 0.16}; // white, white, black
constexpr qreal innerRimOpacity = 0.10;
constexpr qreal wideShadowOpacity = 0.28;
constexpr qreal wideShadowBlur = 20;
constexpr qreal wideShadowOffsetY = 16;
constexpr qreal contactShadowOpacity = 0.18;
constexpr qreal contactShadowBlur = 1;
constexpr qreal contactShadowOffsetY = 1;

// Icon buttons.
constexpr qreal iconButtonWidth = 42;
constexpr qreal iconButtonHeight = 38;
constexpr qreal iconButtonMinimumWidth = 40;
constexpr qreal iconButtonMinimumHeight = 36;
constexpr qreal iconButtonMaximumRadius = 19;
constexpr int iconButtonLabelSize = 15;
constexpr int iconButtonSymbolSize = 18;

// Local test buttons.
constexpr qreal localTestButtonRadius = 14;
constexpr qreal localTestButtonPadding = 10;

// Pressed buttons shrink about their centre, animated.
constexpr qreal pressedScale = 0.97;
constexpr int pressAnimationMs = 160;

// The keyboard focus ring: drawn around the control that has the keyboard,
// following its rounded shape, in the accent blue.
inline QColor focusRing()
{
    return QColor::fromRgbF(0.25f, 0.56f, 1.0f, 0.95f);
}
constexpr qreal focusRingWidth = 2;

// Section titles.
constexpr int sectionTitleSize = 13;
constexpr qreal sectionTitleOpacity = 0.62;
constexpr int sectionTrailingSize = 12;
constexpr qreal sectionTrailingOpacity = 0.5;

} // namespace ChromeLook
