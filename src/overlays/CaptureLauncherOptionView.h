#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// A round button face of the capture launcher: a symbol (15 pt) in a 38 × 38
// circle, white 0.94 and 8 % larger when selected, white 0.62 otherwise; no
// background or ring. Also the launcher's dismiss button (its own opacity,
// never selected). A selection change runs over the duration given.
class CaptureLauncherOptionView : public QAbstractButton
{
    Q_OBJECT

public:
    CaptureLauncherOptionView(const QString &symbol, int symbolSize, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    bool isSelected() const { return m_isSelected; }
    // animationMs 0: at once.
    void setSelected(bool selected, int animationMs = 0);
    // 0 … 1 from unselected to selected (animated).
    qreal selection() const { return m_selection; }
    QVariantAnimation *selectionAnimation() const { return m_selectionAnimation; }
    // The opacity used when not selected (0.62 for options, 0.58 for dismiss).
    void setRestingOpacity(qreal opacity);
    qreal symbolOpacity() const { return m_restingOpacity + (0.94 - m_restingOpacity) * m_selection; }
    qreal scale() const { return 1.0 + 0.08 * m_selection; }
    QSize sizeHint() const override { return QSize(38, 38); }
    bool hitButton(const QPoint &pos) const override;

signals:
    void hovered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    QString m_symbol;
    int m_symbolSize;
    bool m_isSelected = false;
    qreal m_restingOpacity = 0.62;
    qreal m_selection = 0;
    QVariantAnimation *m_selectionAnimation;
};
