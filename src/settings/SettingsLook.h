#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPainter;
class QRect;
class QRectF;
class QWidget;

// Colours, fonts and small building blocks the settings panes share: the
// pane gradient, the two-line header, texts in a size, weight and opacity.
// Lengths are points (logical pixels).
namespace SettingsLook {

constexpr int panePadding = 28;
constexpr int paneSpacing = 24;
constexpr int cardPadding = 18;
constexpr int cardRadius = 24;
constexpr int buttonRadius = 16;

inline const QColor paneTop{0x17, 0x19, 0x1C};
inline const QColor paneBottom{0x24, 0x26, 0x2A};

// White at an opacity.
QColor white(qreal opacity);
// The system font at a point size and weight.
QFont font(int pointSize, QFont::Weight weight);

// The focus ring of a control that has the keyboard (ChromeLook's ring),
// stroked just inside `rect` along the rounded shape of `radius`.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius);
// For controls drawn by a style sheet: the border their rule carries, as wide
// as the ring and transparent, and the rule that colours it while `selector`
// has the keyboard.
QString focusRingBorder();
QString focusRingRule(const QString &selector);

// The top-to-bottom gradient every pane paints behind its content.
void paintPaneBackground(QPainter &painter, const QRect &rect);

// A plain-text label (data shown as it stands, never as rich text); wrap
// lets it take as many lines as it needs.
QLabel *label(const QString &text, int pointSize, QFont::Weight weight, const QColor &color, bool wrap = false,
              QWidget *parent = nullptr);
// Sets a label's text colour.
void setTextColor(QLabel *label, const QColor &color);

// The title over subtitle header of the Account, Privacy and Updates panes.
QWidget *header(const QString &title, int titleSize, const QString &subtitle, QWidget *parent = nullptr);

// A square tile showing a symbol: size × size points, the symbol at
// symbolSize in color, on white at tileOpacity in a rounded square of
// radius 16 (or `radius`). Carries the symbol's name in "symbolName".
QLabel *symbolTile(const QString &symbol, int size, int symbolSize, const QColor &color, qreal tileOpacity,
                   int radius = 16, QWidget *parent = nullptr);
// Changes the symbol and colour of a tile made by symbolTile.
void setTileSymbol(QLabel *tile, const QString &symbol, int symbolSize, const QColor &color);

} // namespace SettingsLook
