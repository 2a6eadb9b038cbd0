#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;

// Holds a frameless top-level window at the position the program gave it
// while the window manager maps and places it. A manager that draws
// decorations places the window inside them, so a window that asked for
// none can still land off by their size: i3 puts a floating window where its
// border and title bar would have put it, 2 pixels right and a title bar's
// height lower, though it draws neither. When the window system moves or
// resizes the window within holdMs of its showing or of a change by the
// program, the window asks for its own geometry again (a few times at most:
// a manager that insists wins).
//
// Use: construct it with the window, and release() when the user starts
// moving the window through the window manager (it holds again from the
// program's next move).
class AskedPlacement : public QObject
{
public:
    static constexpr int holdMs = 1000;
    static constexpr int maximumCorrections = 3;

    explicit AskedPlacement(QWidget *window);

    void release();
    // How often the window has been put back since its last placement.
    int corrections() const { return m_corrections; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hold();
    void correct();

    QPointer<QWidget> m_window;
    std::optional<QRect> m_asked;
    QDeadlineTimer m_until;
    int m_corrections = 0;
    bool m_correcting = false;
};
