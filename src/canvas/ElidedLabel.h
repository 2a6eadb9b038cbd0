#pragma once

#include <QLabel>

// A one-line plain-text label that can be made narrower than its text: the
// text then ends in an ellipsis, and the label's tooltip gives the whole
// text (it has no tooltip while the text is whole). It asks for the width of
// its text, and can be squeezed down to its first letter and the ellipsis,
// never further: a cut text always leaves something to read.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    // Hides QLabel::setText(): the tooltip follows the new text.
    void setText(const QString &text);

    // The text does not fit the label's width.
    bool isElided() const;
    // The text as it is drawn.
    QString shownText() const;

    QSize minimumSizeHint() const override;

    // The least of `text` a cut text shows: its first letter and an
    // ellipsis, or the whole text where it is that short.
    static QString leastText(const QString &text);
    // The width `leastText` takes in `font`, rounded up.
    static int leastWidth(const QFont &font, const QString &text);
    // `text` in `font`, cut short with an ellipsis to fit `width`, but never
    // to less than `leastText` (which then runs past `width`).
    static QString elide(const QFont &font, const QString &text, qreal width);

    // Gives `widget` the tooltip of a text it shows: the whole text where it
    // is cut, none where it is whole.
    static void followElision(QWidget *widget, bool elided, const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshToolTip();
};
