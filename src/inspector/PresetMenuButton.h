#pragma once

#include <QToolButton>

#include <utility>

// The preset row's pull-down: its title (14 pt semibold, one line, shown as
// plain text) at the leading edge and a chevron at the trailing edge, padded
// 12 points across and 8 points down, on the interactive glass panel of
// radius 12. Opens its menu on press; never disabled. A title too long for
// the button ends in an ellipsis and is the button's tooltip; a title that
// fits gives no tooltip.
class PresetMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit PresetMenuButton(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The title as it is drawn: whole, or cut short to the button's width.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont titleFont() const;
    // The padding at either end and the room before the chevron: tighter
    // where the usual would leave no room for the title's first letter.
    std::pair<int, int> paddingAndSpacing() const;
    void refreshToolTip();

    QString m_title;
};
