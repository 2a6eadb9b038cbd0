#pragma once

#include <QPalette>

class QApplication;

// The program's one look: the Fusion style over a dark palette, for every
// window it opens (editor, sidebar, settings and its tab bar, dialogs, menus,
// overlays), so no widget falls back to the desktop's light defaults. Widgets
// that paint the chrome's own colours keep them; the palette is what every
// other text, field, button, menu and tab is drawn with. The control the
// keyboard has moved to wears the chrome's focus ring: drawn by the style for
// the stock controls (a tab, a check box), by KeyboardFocusFrame round the
// program's own controls that draw none.
//
// The composition root applies it once, before the first window is built.
namespace ApplicationLook {

// The dark palette: light text on near-black fills, text at least 4.5 : 1
// against the fill it is drawn on, disabled text dimmed but readable.
QPalette palette();

// Sets the Fusion style and palette() on app, and makes its KeyboardFocusFrame.
void apply(QApplication &app);

} // namespace ApplicationLook
