#include "app/WindowFit.h"

#include "app/WindowPlacement.h"

#include "platform/ScreenInfo.h"
#include "platform/TiledWindowCovers.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

bool leftToWindowManager(const QWidget *window)
{
    return window->isMinimized() || window->isMaximized() || window->isFullScreen()
        || TiledWindowCovers::managerTiles(window);
}

} // namespace

WindowFit::WindowFit(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("velmoraxWindowFit"));
    m_wanted = window->minimumSize().expandedTo(window->minimumSizeHint());
    m_size = window->size();
    window->installEventFilter(this);
    if (QWindow *handle = window->windowHandle()) {
        m_ratio = handle->devicePixelRatio();
        m_screen = handle->screen();
    }
}

WindowFit *WindowFit::of(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *fit = window->findChild<WindowFit *>(QStringLiteral("velmoraxWindowFit"), Qt::FindDirectChildrenOnly))
        return fit;
    return new WindowFit(window);
}

QSize WindowFit::minimumFor(const QSize &wanted, const QSize &room)
{
    if (room.isEmpty())
        return wanted;
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

QSize WindowFit::sizeFor(const QSize &size, const QSize &room, const QSize &minimum, const QSize &maximum)
{
    QSize r = size.boundedTo(maximum).expandedTo(minimum);
    if (!room.isEmpty())
        r = r.boundedTo(room);
    return r.expandedTo(QSize(1, 1));
}

QSize WindowFit::roomOn(QScreen *screen) const
{
    if (!screen || !m_window)
        return {};
    QMargins d = WindowPlacement::decorations(m_window);
    // Before the window manager has said, room is kept for borders too: a
    // minimum that leaves none would keep the window from fitting once it
    // has drawn them.
    const QWindow *handle = m_window->windowHandle();
    const bool reported = m_window->isVisible() && handle && !handle->frameMargins().isNull();
    if (!reported && !m_window->windowFlags().testFlag(Qt::FramelessWindowHint))
        d = QMargins(WindowPlacement::borderGuess, d.top(), WindowPlacement::borderGuess, WindowPlacement::borderGuess);
    const QRect area = WindowPlacement::fittingArea(screen);
    return QSize(area.width() - d.left() - d.right(), area.height() - d.top() - d.bottom());
}

void WindowFit::fitMinimum(QScreen *screen)
{
    if (!m_window)
        return;
    if (!screen && m_window->windowHandle())
        screen = m_window->windowHandle()->screen();
    // A minimum that a layout grew since is asked for too.
    m_wanted = m_wanted.expandedTo(m_window->minimumSizeHint());
    const QSize room = roomOn(screen);
    if (room.isEmpty())
        return;
    // Where the minimum it asks for fits, the window keeps its own (its
    // layout goes on setting it); otherwise, and from then on, it is given
    // the bounded one.
    const QSize minimum = minimumFor(m_wanted, room);
    m_bounded = m_bounded || minimum != m_wanted;
    if (m_bounded && minimum != m_window->minimumSize())
        m_window->setMinimumSize(minimum);
    // Follow the screen the window stands on: its visible frame can change
    // (a panel comes, the monitor is made smaller).
    if (screen != m_screen && m_window->windowHandle() && screen == m_window->windowHandle()->screen()) {
        if (m_screen)
            disconnect(m_screen, nullptr, this, nullptr);
        m_screen = screen;
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { fitMinimum(); });
    }
}

bool WindowFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            if (QWindow *handle = m_window->windowHandle()) {
                // Once per window handle (a window can be made anew).
                if (!handle->property("velmoraxFitsScreen").toBool()) {
                    handle->setProperty("velmoraxFitsScreen", true);
                    connect(handle, &QWindow::screenChanged, this, &WindowFit::screenChanged);
                    m_ratio = handle->devicePixelRatio();
                }
            }
            fitMinimum();
            break;
        case QEvent::Resize:
            // A size the user (or the program) gave on this scale; not one
            // the window system gave for the old scale's pixels.
            if (!m_pending && m_window->windowHandle() && m_window->windowHandle()->devicePixelRatio() == m_ratio)
                m_size = m_window->size();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowFit::screenChanged()
{
    if (!m_window || !m_window->windowHandle())
        return;
    m_pending = true;
    m_ratio = m_window->windowHandle()->devicePixelRatio();
    // Qt hands the window its size on the new scale right after this signal:
    // the fit is answered on the next turn.
    QTimer::singleShot(0, this, &WindowFit::refit);
}

void WindowFit::refit()
{
    if (!m_pending || !m_window)
        return;
    m_pending = false;
    QWindow *handle = m_window->windowHandle();
    if (!handle || !handle->screen())
        return;
    m_ratio = handle->devicePixelRatio();
    fitMinimum(handle->screen());
    if (!m_window->isVisible() || leftToWindowManager(m_window)) {
        m_size = m_window->size();
        return;
    }
    const QSize room = roomOn(handle->screen());
    const QSize client = sizeFor(m_size, room, m_window->minimumSize(), m_window->maximumSize());
    const QMargins d = WindowPlacement::decorations(m_window);
    const QRect area = WindowPlacement::fittingArea(handle->screen());
    const QRect frame(m_window->geometry().topLeft() - QPoint(d.left(), d.top()), client.grownBy(d));
    const QRect placed = WindowPlacement::movedInside(frame, area);
    // The hints go out again in the new scale's pixels with the geometry,
    // also when the size in points is the one Qt already has.
    const QSize maximum = m_window->maximumSize();
    m_window->setMaximumSize(maximum + QSize(0, maximum.height() < unbounded.height() ? 1 : -1));
    m_window->setMaximumSize(maximum);
    WindowPlacement::setFrame(m_window, placed);
    m_size = client;
    WindowPlacement::keepInsideWhileMapping(m_window);
}
