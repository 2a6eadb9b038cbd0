#pragma once

#include "model/Alignment.h"

#include <QAbstractButton>
#include <QPointF>
#include <QRectF>
#include <QVariantAnimation>

// One cell of the alignment grid: a plate (rounded 5, white fill 0.06 → 0.16
// when selected, 1-pt outline 0.10 → 0.34) with a 9 × 7 marker (rounded 2.5,
// white 0.62 → 1) held 4 points in from the plate's edges (less in a plate
// too narrow for that) at the cell's anchor, and under a selected cell a
// black shadow (0.2, blur 8, 4 down).
// Selection follows the model; a change can fade over 0.16 s.
class AlignmentGlyph : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int animationMs = 160;

    AlignmentGlyph(Alignment alignment, const QPointF &point, const QString &label, QWidget *parent = nullptr);

    Alignment alignment() const { return m_alignment; }
    QPointF point() const { return m_point; }
    bool isSelected() const { return m_selected; }
    // How far the look has moved towards "selected", 0 … 1.
    qreal selection() const { return m_selection; }
    QVariantAnimation *animation() { return &m_animation; }

    void setSelected(bool selected, bool animated);

    // Where the marker sits in a plate: x 0 → left, 1 → right, anything else
    // centred; y likewise (exact comparisons).
    static QRectF markerRect(const QPointF &point, const QRectF &plate);

    QSize sizeHint() const override { return QSize(32, 28); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Alignment m_alignment;
    QPointF m_point;
    bool m_selected = false;
    qreal m_selection = 0;
    QVariantAnimation m_animation;
};
