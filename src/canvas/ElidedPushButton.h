#pragma once

#include <QPushButton>

// A push button whose text is cut short with an ellipsis where the button is
// narrower than its text; the whole text is then its tooltip, and its own
// help comes back once the text shows whole. It asks for its full width and
// can be squeezed down to a least width that shows each of its `wholeTexts`
// whole (so its least width does not follow the text it shows); a longer
// text keeps at least its first letter and the ellipsis.
class ElidedPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ElidedPushButton(QWidget *parent = nullptr);

    // The texts the button shows whole at its least width.
    void setWholeTexts(const QStringList &texts);
    // Hides QAbstractButton::setText(): the tooltip follows the new text.
    void setText(const QString &text);
    // The tooltip while the text shows whole.
    void setHelp(const QString &help);

    // The text does not fit the button.
    bool isElided() const;
    // The text as it is drawn.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    // The least width whichever text it shows: the width that shows each
    // of the whole texts (without them, its own text's first letter and an
    // ellipsis).
    int steadyLeastWidth() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width the text may take inside the button's padding.
    int textRoom() const;
    // The button's size showing `text`.
    QSize sizeFor(const QString &text) const;
    void refreshToolTip();

    QStringList m_wholeTexts;
    QString m_help;
};
