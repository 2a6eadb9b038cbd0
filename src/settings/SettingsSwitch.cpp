/*
 * Paints a checkable button as a capsule track with a knob, and sizes itself to the capsule plus a
 * margin for the focus ring.
 */
#include "settings/SettingsSwitch.h"

#include "settings/SettingsLook.h"

#include <QPainter>

namespace {

// The room around the capsule that the focus ring takes.
constexpr int ringMargin = 3;

} // namespace

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setProperty("drawsFocusRing", true);
    // Fixed at 44 × 28: the 38 × 22 capsule with 3 on each side.
    setFixedSize(sizeHint());
}

QSize SettingsSwitch::sizeHint() const
{
    return capsuleSize + QSize(2 * ringMargin, 2 * ringMargin);
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(QPointF(ringMargin, ringMargin), QSizeF(capsuleSize));
    // Inset by half a pixel, the track is 37 × 21, which gives radius 10.5 and a knob 17 across;
    // the knob's left edge is at 5.5 when off and 21.5 when on.
    const QRectF track = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(0x30, 0xD1, 0x58) : SettingsLook::white(0.18));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(isEnabled() ? QColor(Qt::white) : SettingsLook::white(0.6));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus())
        SettingsLook::paintFocusRing(painter, QRectF(rect()), height() / 2.0);
}
