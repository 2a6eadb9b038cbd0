#pragma once

#include <QWidget>

class QVBoxLayout;

// The card that holds a pane's controls: the panel material in a rounded
// rectangle of radius 24 with its rims and shadows, and a column with
// 18 pt padding whose alignment and spacing the pane sets.
class SettingsCard : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsCard(int spacing, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};
