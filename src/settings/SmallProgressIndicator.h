#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// A small indeterminate progress indicator: an arc turning once a second
// while the widget is shown.
class SmallProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit SmallProgressIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    bool isAnimating() const { return m_turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_turn;
    qreal m_angle = 0;
};
