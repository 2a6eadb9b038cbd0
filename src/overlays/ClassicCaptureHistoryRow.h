#pragma once

#include "model/CaptureItem.h"

#include <QAbstractButton>

// One row of the classic history list: thumbnail (34 × 28, cropped), title
// and mode name on a rounded plate (white 0.13 when selected). The whole
// row, blank part included, takes clicks; a click only selects.
class ClassicCaptureHistoryRow : public QAbstractButton
{
    Q_OBJECT

public:
    ClassicCaptureHistoryRow(const CaptureItem &item, bool isSelected, QWidget *parent = nullptr);

    const CaptureItem &item() const { return m_item; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CaptureItem m_item;
    bool m_isSelected;
};
