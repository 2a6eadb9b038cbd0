#pragma once

#include <QToolButton>

class CaptureActions;
class CaptureStore;
class QAction;

// The timer control of the capture group: a label with the timer symbol and
// the current length ("5s"), 56 × 38 points, that opens a menu of the
// allowed lengths ("3 seconds", "5 seconds", "10 seconds", the current one
// marked with a checkmark). Choosing one stores it as the timer length and
// then starts a timed capture, also when it already was the length.
class TimerCaptureMenu : public QToolButton
{
    Q_OBJECT

public:
    TimerCaptureMenu(CaptureStore *store, CaptureActions *actions, QWidget *parent = nullptr);

    // The label's text: the length and "s".
    QString labelText() const;
    QList<QAction *> items() const;
    // The symbol shown beside an item: "checkmark" for the current length, else empty.
    static QString markSymbol(const QAction *item);
    // The label's font, made from the control's own font `base`: a rounded
    // face where one is installed.
    static QFont labelFont(const QFont &base);

    QSize sizeHint() const override { return QSize(56, 38); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    CaptureStore *m_store;
    CaptureActions *m_actions;
};
