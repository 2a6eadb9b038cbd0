#pragma once

#include <QWidget>

// Holds a page of a fixed size that may differ from the room it gets: the
// page stays at its size, centred (overflowing equally on both sides when
// larger), and the host paints the pane gradient around it. The host asks
// for no minimum size of its own, so the page cannot stretch the window.
class FixedSizePageHost : public QWidget
{
    Q_OBJECT

public:
    explicit FixedSizePageHost(QWidget *page, QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_page;
};
