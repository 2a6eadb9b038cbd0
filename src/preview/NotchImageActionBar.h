#pragma once

#include <QWidget>

#include <functional>

class NotchImageActionButton;

// The hover bar of a notch card: "Copy", "Copy and save", "Open in Velmorax",
// "Delete screenshot", 8 points apart and centred, 18 points of padding above
// and 6 below (48 points high), over a gradient from clear to black at 0.78
// that darkens the picture's lower edge.
class NotchImageActionBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 48;

    NotchImageActionBar(std::function<void()> onCopy, std::function<void()> onSave, std::function<void()> onEdit,
                        std::function<void()> onDelete, QWidget *parent = nullptr);

    QList<NotchImageActionButton *> buttons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<NotchImageActionButton *> m_buttons;
};
