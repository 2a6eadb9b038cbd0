#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The program's symbol icons, drawn by us: one single-colour SVG per symbol
// name on a 24-unit grid (1.75-unit strokes, round caps and joins; fills only
// for ".fill" names and small marks), built into the canvas library as
// resources under ":/symbols/<name>.svg". Every icon is drawn in the one
// colour asked for at draw time (the SVG's own colour is replaced), so light
// and dark looks need no copies. Rendered icons are cached by name, size,
// colour and pixel ratio; the common sizes come drawn at build time
// (SymbolMasks). Main thread only.
namespace SymbolIcon {

// Every name there is an icon for.
QStringList names();
bool exists(const QString &name);
// The icon `name` at `size` × `size` points in `color`; a null image for a
// name without an icon or a size that is not positive.
QImage image(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1);
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1);
// A QIcon of `name` in `color` for actions and menus, drawn the first time it
// is shown; null for an unknown name.
QIcon icon(const QString &name, const QColor &color);
// A QIcon of `name` for a menu item, in the colours the menu draws its item
// texts in, so a symbol or check mark reads as well as its item's title: the
// text colour on the menu, the highlighted text colour on the highlighted
// item, the disabled text colour on a disabled one. Null for an unknown name.
QIcon menuIcon(const QString &name, const QPalette &menuPalette);

} // namespace SymbolIcon
