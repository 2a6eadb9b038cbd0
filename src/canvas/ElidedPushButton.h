#pragma once

#include <QPushButton>

// A push button whose text is cut short with an ellipsis where the button is
// narrower than its text; the whole text is then its tooltip, and its own
// help comes back once the text shows whole. It asks for its full width and
// can be squeezed down to the width that shows the first letter and an
// ellipsis of the longest of `leastTexts` (so its least width does not
// follow the text it happens to show).
class ElidedPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ElidedPushButton(QWidget *parent = nullptr);

    // The texts the button may show; its least width allows for each.
    void setLeastTexts(const QStringList &texts);
    // Hides QAbstractButton::setText(): the tooltip follows the new text.
    void setText(const QString &text);
    // The tooltip while the text shows whole.
    void setHelp(const QString &help);

    // The text does not fit the button.
    bool isElided() const;
    // The text as it is drawn.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width the text may take inside the button's padding.
    int textRoom() const;
    void refreshToolTip();

    QStringList m_leastTexts;
    QString m_help;
};
