#include "overlays/TimerCountdownView.h"

#include "canvas/PanelCutout.h"
#include "canvas/SoftDepth.h"
#include "render/ShadowPainter.h"
#include "render/Typeface.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int transitionMsecs = 180;
constexpr qreal numberSize = 64;
// The shared panel depth is drawn for a shape of this corner radius; on a
// 132-point square it clamps to the disc itself.
constexpr qreal depthRadius = 78;

QPainterPath discPath(const QRectF &disc, qreal inset = 0)
{
    const QRectF rect = disc.adjusted(inset, inset, -inset, -inset);
    const qreal radius = std::min({qMax<qreal>(depthRadius - inset, 0), rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

TimerCountdownView::TimerCountdownView(int count, QWidget *parent)
    : QWidget(parent), m_count(count), m_previousCount(count)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(side, side);
    m_animation.setDuration(transitionMsecs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        m_previousCount = m_count;
        update();
    });
}

void TimerCountdownView::setCount(int count)
{
    if (count == m_count)
        return;
    m_animation.stop();
    m_previousCount = m_count;
    m_count = count;
    m_progress = 0;
    m_animation.start();
    update();
}

QMargins TimerCountdownView::shadowRoom()
{
    // The shared depth's shadows reach past the disc, furthest below it;
    // the badge's own transparent edge takes the first part of that. The
    // room is the same on opposite sides, so the disc stays centred.
    const qreal padding = (side - discDiameter) / 2.0;
    const QMarginsF reach = SoftDepth::shadowReach();
    const int across = std::max(0, qCeil(std::max(reach.left(), reach.right()) - padding));
    const int down = std::max(0, qCeil(std::max(reach.top(), reach.bottom()) - padding));
    return QMargins(across, down, across, down);
}

QRectF TimerCountdownView::discRect() const
{
    return QRectF(width() / 2.0 - discDiameter / 2.0, height() / 2.0 - discDiameter / 2.0, discDiameter,
                  discDiameter);
}

QPainterPath TimerCountdownView::discOutline() const
{
    return discPath(discRect());
}

void TimerCountdownView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF disc = discRect();
    paintDisc(painter, disc);

    const qreal travel = discDiameter * 0.22;
    if (m_progress < 1 && m_previousCount != m_count)
        paintNumber(painter, disc, m_previousCount, -travel * m_progress, 1 - m_progress);
    paintNumber(painter, disc, m_count, travel * (1 - m_progress), m_progress);
}

void TimerCountdownView::paintDisc(QPainter &painter, const QRectF &disc)
{
    const QPainterPath shape = discPath(disc);
    // Two drop shadows under the disc: a wide soft one, then a tight one.
    // Left out when the window is cut to the disc (no compositor to show them).
    // The disc paints over the square inside it, a pixel in from its edge,
    // so the shadows are not worked out there; its corners must stay inside
    // the round disc, or the shadows would have a square hole below it.
    const QRectF bounds = rect();
    const qreal halfSide = disc.width() / 2 / std::sqrt(2.0) - 1;
    const QRectF covered(disc.center() - QPointF(halfSide, halfSide), QSizeF(2 * halfSide, 2 * halfSide));
    if (PanelCutout::shadowsPainted(this)) {
        ShadowPainter::drawWithShadow(painter, {QColor::fromRgbF(0, 0, 0, 0.28f), 20, QPointF(0, 16)}, bounds,
                                      [&](QPainter &p) { p.fillPath(shape, Qt::black); }, covered);
        ShadowPainter::drawWithShadow(painter, {QColor::fromRgbF(0, 0, 0, 0.18f), 1, QPointF(0, 1)}, bounds,
                                      [&](QPainter &p) { p.fillPath(shape, Qt::black); }, covered);
    }
    // The material, then the disc's own black at 0.18. The material is
    // opaque: the badge floats over other windows, whose pixels it cannot
    // read to blur, and a compositor would show them sharply through it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(shape, QColor::fromRgbF(0.16f, 0.17f, 0.19f));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.18f));

    // Rims: a light-to-dark gradient stroke, added; an inner dark rim, multiplied.
    QLinearGradient rim(disc.topLeft(), disc.bottomLeft());
    rim.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.18f));
    rim.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.055f));
    rim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.16f));
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.strokePath(discPath(disc, 0.5), QPen(QBrush(rim), 1));
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.strokePath(discPath(disc, 1.5), QPen(QColor::fromRgbF(0, 0, 0, 0.10f), 1));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TimerCountdownView::paintNumber(QPainter &painter, const QRectF &disc, int value, qreal offset, qreal opacity)
{
    if (opacity <= 0)
        return;
    const QString text = QString::number(value);
    const QSizeF box = Typeface::measure(text, numberSize, QFont::Black, this);
    const QRectF where(disc.center().x() - box.width() / 2, disc.center().y() - box.height() / 2 + offset,
                       box.width(), box.height());
    painter.save();
    painter.setClipPath(discPath(disc));
    painter.setOpacity(opacity);
    painter.setPen(Qt::white);
    Typeface::draw(painter, where, text, numberSize, QFont::Black);
    painter.restore();
}
