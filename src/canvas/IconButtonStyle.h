#pragma once

#include "canvas/ChromeLook.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The look of the editor's icon buttons (capture modes, tools, edit
// controls, frame picker): a frame of max(width, 40) × max(height, 36)
// points with the label centred, cut to a rounded rectangle of radius
// min(height / 2, 19). No background at rest; pressed: the thin material
// with white 0.08 over it and a white 0.065 outline; selected: white 0.16
// and a white 0.12 outline, pressed or not. Label white 0.82 (0.94 pressed),
// white when selected; 15 pt semibold.
struct IconButtonStyle
{
    bool isSelected = false;
    qreal width = ChromeLook::iconButtonWidth;
    qreal height = ChromeLook::iconButtonHeight;

    QSizeF frameSize() const;
    qreal cornerRadius() const;
    // The shape (and hit area) of a button whose frame is `frame`.
    QPainterPath shape(const QRectF &frame) const;
    QColor labelColor(bool pressed) const;
    // The background for a press state between 0 (up) and 1 (down): nothing
    // when neither selected nor pressed.
    void paintBackground(QPainter &painter, const QRectF &frame, qreal pressed) const;
};
