#include "app/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

QScreen *screenUnderPointer()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

QRect openingFrame(const QRect &frame, const QRect &area)
{
    if (area.isEmpty() || area.contains(frame))
        return frame;
    QRect placed(QPoint(), frame.size().boundedTo(area.size()));
    placed.moveCenter(area.center());
    return placed;
}

void openOnPointerScreen(QWidget *window)
{
    if (!window || window->isVisible())
        return;
    QScreen *screen = screenUnderPointer();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect client = window->geometry();
    QRect frame = window->frameGeometry();
    // Never mapped: the window manager has not told us its decorations.
    if (frame == client && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        frame.setTop(frame.top() - titleBarGuess);
    const QMargins decorations(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect placed = openingFrame(frame, area);
    if (placed == frame)
        return;
    window->resize(placed.size().shrunkBy(decorations).expandedTo(QSize(1, 1)));
    window->move(placed.topLeft());
}

} // namespace WindowPlacement
