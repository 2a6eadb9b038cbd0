#pragma once

#include <QObject>

class QBoxLayout;
class QWidget;

// Keeps a row of controls side by side while the width `owner` gives them
// holds each at its least width (where a cut text keeps its first letter),
// and lays them one above the other otherwise, so no control is squeezed
// below what it shows. The row is a layout of `owner`'s, across its whole
// width.
class RowOrColumn : public QObject
{
    Q_OBJECT

public:
    RowOrColumn(QWidget *owner, QBoxLayout *row);

    // The width the row needs side by side.
    int sideBySideWidth() const;
    bool isSideBySide() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QWidget *m_owner;
    QBoxLayout *m_row;
};
