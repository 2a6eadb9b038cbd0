#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;
class QWindow;

// Holds a frameless top-level window at the position the program gave it
// while the window manager maps and places it. A manager that draws
// decorations places the window inside them, so a window that asked for
// none can still land off by their size: i3 puts a floating window where its
// border and title bar would have put it, 2 pixels right and a title bar's
// height lower, though it draws neither; and it moves a window it assigns to
// another monitor's workspace onto that monitor. When the window system
// moves or resizes the window, the window asks for its own geometry again (a
// few times at most: a manager that insists wins), as long as the change
// comes
// - while the window waits to be mapped, or within holdMs of its mapping: a
//   manager places a window before it maps it, however long a busy machine
//   makes it take to get there;
// - within holdMs of a change by the program to a mapped window.
// Whether a change is held is decided when it arrives, not when the
// correction runs.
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
    // Whether a window system's change to the window now would be undone.
    bool isHolding() const;
    // How often the window has been put back since its last placement.
    int corrections() const { return m_corrections; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hold();
    void watchHandle();
    void correct();

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle; // the native window watched for its mapping
    std::optional<QRect> m_asked;
    // Forever until the window is mapped.
    QDeadlineTimer m_until;
    int m_corrections = 0;
    bool m_correcting = false;
    bool m_correctionQueued = false;
};
