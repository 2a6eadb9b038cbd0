#pragma once

#include <QWidget>

class QToolButton;

// The hover bar of a history carousel card: three small white symbol buttons
// ("Open", "Copy", "Remove"), 9 apart and centred, 18 above and 6 below
// them (48 high), over a gradient from clear to black 0.78 at the bottom.
class HistoryNotchActionBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 48;

    explicit HistoryNotchActionBar(QWidget *parent = nullptr);

    QToolButton *openButton() const { return m_open; }
    QToolButton *copyButton() const { return m_copy; }
    QToolButton *removeButton() const { return m_remove; }

signals:
    void openClicked();
    void copyClicked();
    void removeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_open;
    QToolButton *m_copy;
    QToolButton *m_remove;
};
