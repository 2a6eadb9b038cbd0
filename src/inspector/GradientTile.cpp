/*
 * Paints one backdrop preset as a clickable rounded tile. The constructor fixes the height and
 * accessible name. setSelected stores the flag and repaints only when it changes. paintEvent draws
 * the gradient and, when selected, the ring. hitButton limits clicks to the rounded shape.
 */
#include "inspector/GradientTile.h"

#include "render/PaintBands.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int tileHeight = 46;
constexpr qreal tileRadius = 11;
constexpr qreal ringInset = 3;
constexpr qreal ringRadius = 8;
constexpr qreal ringWidth = 2;
constexpr qreal ringOpacity = 0.9;

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

GradientTile::GradientTile(const BackdropPreset &preset, QWidget *parent)
    : QAbstractButton(parent)
    , m_preset(preset)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(tileHeight);
    setCursor(Qt::PointingHandCursor);
    // No tooltip; a screen reader names the backdrop. The focus ring
    // follows the tile's corners.
    setAccessibleName(preset.name);
    setProperty("focusRingRadius", tileRadius);
}

void GradientTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize GradientTile::sizeHint() const
{
    return QSize(48, tileHeight);
}

void GradientTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = rect();
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    const QList<QColor> &colors = m_preset.colors;
    // A gradient needs two stops, so a single colour is put at both ends and the tile is a flat
    // fill. With three colours the loop puts stops at 0, 0.5 and 1.
    if (colors.size() == 1) {
        fill.setColorAt(0, colors.constFirst());
        fill.setColorAt(1, colors.constFirst());
    } else {
        for (int i = 0; i < colors.size(); ++i)
            fill.setColorAt(qreal(i) / (colors.size() - 1), colors.at(i));
    }
    // In bands: the tile is filled at once instead of in parts on Qt's
    // thread pool; the same pixels.
    PaintBands::paint(painter, rect(), [&] {
        painter.fillPath(roundedRect(tile, tileRadius), fill);
        if (m_selected) {
            QPen pen(QColor::fromRgbF(1, 1, 1, float(ringOpacity)), ringWidth);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Each side moves 3 points in, so on a 46-high tile the ring's rectangle is 40 high.
            const QRectF ring = tile.adjusted(ringInset, ringInset, -ringInset, -ringInset);
            // The stroke is centred on the ring's outline.
            painter.drawPath(roundedRect(ring, ringRadius));
        }
    });
}

bool GradientTile::hitButton(const QPoint &position) const
{
    // Pixel (0,0) is tested at its centre (0.5,0.5), so a corner pixel outside the rounded curve
    // misses the tile instead of counting by its top-left point.
    return roundedRect(rect(), tileRadius).contains(QPointF(position) + QPointF(0.5, 0.5));
}
