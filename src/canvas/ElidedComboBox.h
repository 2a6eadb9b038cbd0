#pragma once

#include <QComboBox>

// A pull-down (not editable) whose shown text is cut short with an ellipsis where the box
// is narrower than its text; the whole text is then its tooltip. Its items
// and current text stay as they are (the list shows them whole). It asks
// for the width of its widest item and can be squeezed down to the first
// letter of each with an ellipsis beside the arrow.
class ElidedComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ElidedComboBox(QWidget *parent = nullptr);

    // The current text does not fit the box.
    bool isElided() const;
    // The current text as it is drawn.
    QString shownText() const;
    // The width the text may take beside the arrow.
    int textRoom() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width the text may take beside the arrow in a box `width` wide.
    int textRoom(int width) const;
    void refreshToolTip();
};
