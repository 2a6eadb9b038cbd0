#pragma once

#include "model/BackdropPreset.h"

#include <QAbstractButton>

// A gradient backdrop tile: a rounded rectangle (radius 11) as wide as its
// column and 46 points high, filled with the backdrop's colours spread
// evenly from the top-left to the bottom-right corner. While selected a white
// ring (radius 8, 3 points in, 2 wide) lies over it. No text, no tooltip
// (its accessible name is the backdrop's); the whole rounded rectangle
// takes clicks.
class GradientTile : public QAbstractButton
{
    Q_OBJECT

public:
    explicit GradientTile(const BackdropPreset &preset, QWidget *parent = nullptr);

    const BackdropPreset &preset() const { return m_preset; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    BackdropPreset m_preset;
    bool m_selected = false;
};
