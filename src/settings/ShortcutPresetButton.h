#pragma once

#include <QRectF>
#include <QToolButton>

// A shortcut row's preset pull-down: the "camera.filters" symbol (12
// points), the preset's title (12 pt bold, one line) and the "chevron.down"
// symbol (10 points), 7 points apart, centred between 11 points of padding.
// The symbol and the title are white at 0.78, or 0.34 while the button is
// disabled; the chevron keeps white at 0.44. A title a little too long for
// its room brings the parts closer (down to 4 points apart); one still too
// long keeps its first letters and ends in "…". The chevron stays in view. The fill, the rounded corners and the keyboard's ring come from the
// button's style sheet. Opens its menu on a press, or on Space while it has
// the keyboard.
class ShortcutPresetButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ShortcutPresetButton(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // The title as it is; the button's text is the same with "&" doubled,
    // so it names no mnemonic.
    void setTitle(const QString &title);
    // The title as it is drawn: whole, or cut short with "…".
    QString shownTitle() const;

    // Where the three parts are drawn, in the button's coordinates.
    QRectF symbolRect() const;
    QRectF titleRect() const;
    QRectF chevronRect() const;

    static constexpr int padding = 11;
    static constexpr int spacing = 7;
    static constexpr int leastSpacing = 4;
    static constexpr int symbolSize = 12;
    static constexpr int chevronSize = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    // The room between the parts: the usual, or less for a title that
    // would otherwise be cut.
    int gap() const;
    qreal titleWidth() const;

    QString m_title;
};
