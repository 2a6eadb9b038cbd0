#pragma once

#include <QWidget>

// Two views side by side (top-aligned, `horizontalSpacing` apart) when the
// width holds both at their preferred widths, else one above the other
// (leading-aligned, `verticalSpacing` apart), first view first. Whether they
// fit is decided by their size hints (never wider than their maximum widths);
// placed, a view with an expanding width policy grows up to its maximum width
// as far as the room allows, any other keeps its size hint.
class FitsWidthRow : public QWidget
{
    Q_OBJECT

public:
    FitsWidthRow(QWidget *first, QWidget *second, int horizontalSpacing, int verticalSpacing,
                 QWidget *parent = nullptr);

    // Side by side also where the first view is narrower than it asks for,
    // down to its minimum width: it takes what the second leaves.
    void setFirstShrinks(bool shrinks);

    bool isSideBySide() const { return fitsSideBySide(width()); }
    // The width both need side by side.
    int sideBySideWidth() const;
    bool fitsSideBySide(int width) const { return width >= sideBySideWidth(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void arrange();

    QWidget *m_first;
    QWidget *m_second;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    bool m_firstShrinks = false;
};
