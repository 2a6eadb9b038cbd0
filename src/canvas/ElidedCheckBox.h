#pragma once

#include <QCheckBox>

// A check box whose text is cut short with an ellipsis where the box is
// narrower than box and text together; the whole text is then its tooltip.
// It asks for its full width and can be squeezed down to the box and the
// text's first letter with an ellipsis.
class ElidedCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit ElidedCheckBox(const QString &text, QWidget *parent = nullptr);

    // The text does not fit beside the box.
    bool isElided() const;
    // The text as it is drawn beside the box.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width the text may take beside the box.
    int textRoom() const;
};
