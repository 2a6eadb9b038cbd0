#pragma once

#include <QAbstractButton>
#include <QColor>

// A plain colour swatch: a faint well 34 points across with the colour as a
// circle 24 points across in its middle, carrying the shared rims and
// shadows; while selected a white ring (2 wide, 32 across) circles the
// colour. The name is the tooltip; the well's circle takes clicks.
class PlainColorSwatchButton : public QAbstractButton
{
    Q_OBJECT

public:
    PlainColorSwatchButton(const QString &name, const QColor &color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return QSize(34, 34); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    QString m_name;
    QColor m_color;
    bool m_selected = false;
};
