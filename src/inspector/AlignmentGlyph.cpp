/*
 * Draws one anchor cell as a translucent plate with a small marker near the cell's anchor point.
 * Selection is kept as m_selected plus a 0 … 1 value, m_selection. m_animation moves that value,
 * and paintEvent uses it to mix every colour between its unselected and selected strength.
 */
#include "inspector/AlignmentGlyph.h"

#include "canvas/ChromeLook.h"
#include "canvas/PanelDecoration.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal markerWidth = 9;
constexpr qreal markerHeight = 7;
constexpr qreal markerPadding = 4;

// Linear interpolation: mix(0.06, 0.16, 0.5) = 0.11.
qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

AlignmentGlyph::AlignmentGlyph(Alignment alignment, const QPointF &point, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_alignment(alignment)
    , m_point(point)
{
    // The grid gives the cell its size.
    resize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Escaped so the label shows as plain text even if it contains markup.
    setToolTip(label.toHtmlEscaped());
    setAccessibleName(label);
    glassPanel(this, 8, true);
    m_animation.setDuration(animationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toReal();
        update();
    });
}

void AlignmentGlyph::setSelected(bool selected, bool animated)
{
    // There is nothing to do only when the state is unchanged and no fade is running; a running
    // fade is stopped and redirected.
    if (selected == m_selected && m_animation.state() != QAbstractAnimation::Running)
        return;
    m_selected = selected;
    const qreal target = selected ? 1.0 : 0.0;
    m_animation.stop();
    if (animated) {
        // Starting from the current value lets a reversal mid-fade turn back smoothly instead of
        // jumping to 0 or 1.
        m_animation.setStartValue(m_selection);
        m_animation.setEndValue(target);
        m_animation.start();
    } else {
        m_selection = target;
    }
    update();
}

QRectF AlignmentGlyph::markerRect(const QPointF &point, const QRectF &plate)
{
    // A plate too narrow for the marker and its usual padding keeps the
    // marker whole, with what room there is on either side.
    const qreal across = std::clamp((plate.width() - markerWidth) / 2, qreal(0), markerPadding);
    const qreal down = std::clamp((plate.height() - markerHeight) / 2, qreal(0), markerPadding);
    const QRectF inner = plate.adjusted(across, down, -across, -down);
    qreal x = inner.center().x() - markerWidth / 2;
    if (point.x() == 0)
        x = inner.left();
    else if (point.x() == 1)
        x = inner.right() - markerWidth;
    qreal y = inner.center().y() - markerHeight / 2;
    if (point.y() == 0)
        y = inner.top();
    else if (point.y() == 1)
        y = inner.bottom() - markerHeight;
    return QRectF(x, y, markerWidth, markerHeight);
}

void AlignmentGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal t = m_selection;
    const QRectF plate = QRectF(rect());

    // The shadow falls mostly outside the cell (the grid shows it); the part
    // under the plate's translucent fill is drawn here.
    QPainterPath plateShape;
    plateShape.addRoundedRect(plate, 5, 5);
    painter.fillPath(plateShape, ChromeLook::white(mix(0.06, 0.16, t)));
    // Plus adds the outline's light onto the fill beneath instead of blending over it.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(QPen(ChromeLook::white(mix(0.10, 0.34, t)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // Restored so the marker is drawn normally.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QPainterPath marker;
    marker.addRoundedRect(markerRect(m_point, plate), 2.5, 2.5);
    painter.fillPath(marker, ChromeLook::white(mix(0.62, 1.0, t)));
}
