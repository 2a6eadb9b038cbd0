#pragma once

#include <QWidget>

class QVBoxLayout;

// The ground every settings pane stands on: the dark top-to-bottom
// gradient over the whole pane and a column with 28 pt padding whose
// spacing the pane chooses. Panes that act when they appear or go away
// (the tab is chosen or left, the window opens or closes on them) override
// appeared() and disappeared(); a window being minimised and restored is
// neither.
class SettingsPane : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPane(int spacing, QWidget *parent = nullptr);

protected:
    QVBoxLayout *column() const { return m_column; }

    virtual void appeared() {}
    virtual void disappeared() {}

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVBoxLayout *m_column;
};
