/*
 * Implements the shared look: colours, fonts, the pane gradient, focus rings for painted and
 * style-sheet controls, and factories for labels, headers and symbol tiles. The factories build on
 * each other. header makes its two lines with label, which styles them through font and
 * setTextColor. symbolTile draws its symbol through setTileSymbol, which also records the symbol's
 * name and colour as properties on the tile.
 */
#include "settings/SettingsLook.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelShape.h"
#include "canvas/SymbolIcon.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

namespace SettingsLook {

QColor white(qreal opacity)
{
    // The opacity is clamped to 0..1, so white(1.4) is opaque and white(-0.2) is fully
    // transparent.
    return QColor::fromRgbF(1, 1, 1, float(qBound(0.0, opacity, 1.0)));
}

QFont font(int pointSize, QFont::Weight weight)
{
    QFont f;
    // A pixel size, not a point size: the number is taken as logical pixels, like every other
    // length here.
    f.setPixelSize(pointSize);
    f.setWeight(weight);
    return f;
}

void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    // The stroke straddles its path, so insetting by half the pen width keeps the whole ring
    // inside rect. Shrinking the radius by the same amount keeps the ring concentric with the
    // corner, and it never goes below zero. For example, a ring 2 wide around radius 16 runs on a
    // path inset 1 with radius 15.
    const qreal inset = ChromeLook::focusRingWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ChromeLook::focusRing(), ChromeLook::focusRingWidth));
    painter.drawPath(PanelShape::path(rect.adjusted(inset, inset, -inset, -inset), qMax<qreal>(0, radius - inset)));
    painter.restore();
}

QString focusRingBorder()
{
    return QStringLiteral("border: %1px solid transparent;").arg(int(ChromeLook::focusRingWidth));
}

QString focusRingRule(const QString &selector)
{
    const QColor ring = ChromeLook::focusRing();
    // The colour channels are written as integers from 0 to 255, alpha included.
    return QStringLiteral(" %1:focus { border-color: rgba(%2, %3, %4, %5); }")
        .arg(selector)
        .arg(ring.red())
        .arg(ring.green())
        .arg(ring.blue())
        .arg(ring.alpha());
}

void paintPaneBackground(QPainter &painter, const QRect &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, paneTop);
    gradient.setColorAt(1, paneBottom);
    painter.fillRect(rect, gradient);
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QLabel *label(const QString &text, int pointSize, QFont::Weight weight, const QColor &color, bool wrap,
              QWidget *parent)
{
    auto *result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(font(pointSize, weight));
    result->setWordWrap(wrap);
    setTextColor(result, color);
    return result;
}

QWidget *header(const QString &title, int titleSize, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *titleLabel = label(title, titleSize, QFont::Bold, Qt::white);
    titleLabel->setObjectName(QStringLiteral("paneTitle"));
    layout->addWidget(titleLabel);
    QLabel *subtitleLabel = label(subtitle, 13, QFont::Medium, white(0.55), true);
    subtitleLabel->setObjectName(QStringLiteral("paneSubtitle"));
    layout->addWidget(subtitleLabel);
    return box;
}

void setTileSymbol(QLabel *tile, const QString &symbol, int symbolSize, const QColor &color)
{
    tile->setProperty("symbolName", symbol);
    tile->setProperty("symbolColor", color);
    // Rendered at the tile's device pixel ratio so the symbol stays sharp on high-density screens.
    tile->setPixmap(SymbolIcon::pixmap(symbol, symbolSize, color, tile->devicePixelRatioF()));
}

QLabel *symbolTile(const QString &symbol, int size, int symbolSize, const QColor &color, qreal tileOpacity,
                   int radius, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The opacity becomes a 0..255 alpha; for example, 0.08 gives qRound(20.4) = 20.
    tile->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 255, %1); border-radius: %2px; }")
                            .arg(qRound(tileOpacity * 255))
                            .arg(radius));
    setTileSymbol(tile, symbol, symbolSize, color);
    return tile;
}

} // namespace SettingsLook
