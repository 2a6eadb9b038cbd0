#pragma once

#include "model/CaptureItem.h"

#include <QAbstractButton>

class QVariantAnimation;

// One row of the classic history list: thumbnail (34 × 28, cropped), title
// and mode name on a rounded plate (white 0.13 when selected). The whole
// row, blank part included, takes clicks; a click only selects. A selection
// change fades the plate and the title's opacity over the duration given.
class ClassicCaptureHistoryRow : public QAbstractButton
{
    Q_OBJECT

public:
    ClassicCaptureHistoryRow(const CaptureItem &item, bool isSelected, QWidget *parent = nullptr);

    const CaptureItem &item() const { return m_item; }
    // The same entry as it is now (its picture once it is covered, say).
    void setItem(const CaptureItem &item);
    bool isSelected() const { return m_isSelected; }
    // animationMs 0: at once.
    void setSelected(bool selected, int animationMs = 0);
    // 0 … 1 from unselected to selected (animated).
    qreal selection() const { return m_selection; }
    qreal plateOpacity() const;
    QVariantAnimation *selectionAnimation() const { return m_selectionAnimation; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CaptureItem m_item;
    bool m_isSelected;
    qreal m_selection;
    QVariantAnimation *m_selectionAnimation;
};
