#pragma once

#include <QToolButton>

// The preset row's pull-down: its title (14 pt semibold, one line, shown as
// plain text) at the leading edge and a chevron at the trailing edge, padded
// 12 points across and 8 points down, on the interactive glass panel of
// radius 12. Opens its menu on press; no tooltip, never disabled.
class PresetMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit PresetMenuButton(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    QString m_title;
};
