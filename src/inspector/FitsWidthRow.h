#pragma once

#include <QWidget>

class QBoxLayout;

// Two views side by side (top-aligned, `horizontalSpacing` apart) when the
// width holds both at their preferred widths, else one above the other
// (leading-aligned, `verticalSpacing` apart), first view first.
class FitsWidthRow : public QWidget
{
    Q_OBJECT

public:
    FitsWidthRow(QWidget *first, QWidget *second, int horizontalSpacing, int verticalSpacing,
                 QWidget *parent = nullptr);

    bool isSideBySide() const;
    // The width both need side by side.
    int sideBySideWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QWidget *m_first;
    QWidget *m_second;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    QBoxLayout *m_layout;
};
