#pragma once

#include <QMargins>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

// The countdown badge's content: a number on a dark disc. The disc is 132
// across, centred in the 156 × 156 badge, whose corners stay transparent.
// The widget is the badge, or the badge's window with shadowRoom() around
// it: the disc stays centred in it. A new number rolls in over 0.18 s (the
// old one moves up and fades, the new one rises into place); nothing else
// animates.
class TimerCountdownView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 156;
    static constexpr int discDiameter = 132;

    explicit TimerCountdownView(int count, QWidget *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    // 0 → 1 while a change animates; 1 at rest.
    qreal transitionProgress() const { return m_progress; }

    QSize sizeHint() const override { return QSize(side, side); }
    // The room the badge's window leaves around the badge, so that the
    // disc's shadows fade out over what lies behind instead of ending in a
    // straight line at the window's edge: as much on opposite sides.
    static QMargins shadowRoom();
    // The disc's outline in the view's coordinates.
    QPainterPath discOutline() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF discRect() const;
    void paintDisc(QPainter &painter, const QRectF &disc);
    void paintNumber(QPainter &painter, const QRectF &disc, int value, qreal offset, qreal opacity);

    int m_count;
    int m_previousCount;
    qreal m_progress = 1;
    QVariantAnimation m_animation;
};
