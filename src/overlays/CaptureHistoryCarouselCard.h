#pragma once

#include "overlays/CaptureHistoryCarouselItem.h"

#include <QPointF>
#include <QWidget>

class DragStarter;
class HistoryNotchActionBar;

// One card of the history carousel: the entry's picture (132 × 99, cropped
// to fill, radius 16) with its badge ("Last", "Clip"), a deeper shadow and
// 2.5 % larger when selected. Hovering shows the action bar along the bottom
// edge; a click selects; pulling an entry that has a file drags the file out
// (copy only; a drop changes nothing here).
//
// The widget is larger than the card by `margin` on every side so the shadow
// and the enlargement have room; cardRect() is the card inside it.
class CaptureHistoryCarouselCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 132;
    static constexpr int cardHeight = 99;
    static constexpr int margin = 14;

    CaptureHistoryCarouselCard(const CaptureHistoryCarouselItem &item, DragStarter *drags, QWidget *parent = nullptr);

    const CaptureHistoryCarouselItem &item() const { return m_item; }
    void setItem(const CaptureHistoryCarouselItem &item);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
    bool offersDrag() const;
    QRect cardRect() const;
    qreal scale() const { return m_isSelected ? 1.025 : 1.0; }
    HistoryNotchActionBar *actionBar() const { return m_bar; }

signals:
    void selectRequested();
    void openRequested();
    void copyRequested();
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CaptureHistoryCarouselItem m_item;
    DragStarter *m_drags;
    HistoryNotchActionBar *m_bar;
    bool m_isSelected = false;
    bool m_isHovering = false;
    bool m_pressed = false;
    bool m_dragged = false;
};
