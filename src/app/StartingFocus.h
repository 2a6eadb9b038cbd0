#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Where the keyboard is in a window of the program as it comes up: each time
// the program shows the window (from the tray, the capture history, a second
// start, back after a capture), the control that had the keyboard when the
// window was hidden keeps it, if it can still take it; otherwise, and
// whenever the window gets the keyboard with no control holding it, the
// window's first control takes it. Either way the control is ringed and
// scrolled into view the moment the window has the keyboard, as if the
// keyboard had just moved there: a user sees where keys go before pressing
// one. A window shown without the keyboard (the window manager kept it
// elsewhere) does this when the user brings it forward.
//
// A window the user iconified and brings back from the taskbar, or simply
// switches back to, keeps its focus as it was.
class StartingFocus : public QObject
{
    Q_OBJECT

public:
    // Watches `window`, whose first control is `first` (inside it).
    StartingFocus(QWidget *window, QWidget *first);

    // The control that takes the keyboard when the window comes up now.
    QWidget *target() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The program is showing the window.
    void showing();
    // The window has the keyboard and no control holds it.
    void give();
    // `control` can take the keyboard in the window now.
    bool usable(const QWidget *control) const;

    QWidget *m_window;
    QPointer<QWidget> m_first;
    // The control chosen at the last showing, until the window has the
    // keyboard.
    QPointer<QWidget> m_target;
};
