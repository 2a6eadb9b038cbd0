/*
 * Keeps the program's top-level windows inside a screen's fitting area, both before they show and
 * while the window manager maps them. openOnOpeningScreen first bounds the window's minimum
 * through WindowFit. It then adds the decorations to get the frame, centres it with openingFrame,
 * keeps it off the edges with clearOfBorders, and hands it to setFrame. keepInsideWhileMapping
 * deletes any earlier watch and makes a MappingWatch owned by the window. The watch checks the
 * frame on each geometry change and exposure until its timer deletes it, with at most three
 * corrections in all.
 */
#include "app/WindowPlacement.h"

#include "app/WindowFit.h"

#include "platform/ScreenInfo.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace WindowPlacement {

namespace {

// Watches one window's geometry for a while after it was shown; one per
// window, a newer showing replaces it.
class MappingWatch : public QObject
{
public:
    // The window owns the watch, so the watch goes with it. The window handle must already exist,
    // which keepInsideWhileMapping checks before making one.
    MappingWatch(QWidget *window, InsideRule inside, int durationMs, std::optional<QRect> asked)
        : QObject(window)
        , m_window(window)
        , m_inside(std::move(inside))
        , m_asked(asked)
        , m_durationMs(durationMs)
        , m_awaitsExposure(!window->windowHandle()->isExposed())
    {
        // keepInsideWhileMapping finds an earlier watch by this name and deletes it.
        setObjectName(QStringLiteral("velmoraxMappingWatch"));
        QWindow *handle = window->windowHandle();
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            connect(handle, signal, this, &MappingWatch::check);
        handle->installEventFilter(this);
        m_end.setSingleShot(true);
        connect(&m_end, &QTimer::timeout, this, &QObject::deleteLater);
        // The timer starts now, but for a window not yet exposed the first exposure restarts it.
        m_end.start(durationMs);
        // A window that is already placed is checked at once.
        check();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            // Placed at last: the watch lasts its time from here.
            if (m_awaitsExposure && m_window && m_window->windowHandle()->isExposed()) {
                m_awaitsExposure = false;
                m_end.start(m_durationMs);
            }
            // Delayed with a zero timer, so the check runs from the event loop, after this event,
            // rather than inside the filter.
            QTimer::singleShot(0, this, &MappingWatch::check);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        // Maximised and full-screen windows keep what the window manager gives them.
        if (!m_window || !m_window->isVisible() || !m_window->windowHandle() || m_window->isMaximized()
            || m_window->isFullScreen())
            return;
        QWindow *handle = m_window->windowHandle();
        QScreen *screen = handle->screen();
        if (!screen)
            return;
        // The decorations are known now: the minimum follows them.
        WindowFit::of(m_window)->fitMinimum(screen);
        // A returning window that was put anywhere else is given the geometry it asked for. This
        // shares the same count of tries as the fitting below.
        if (m_asked && m_window->geometry() != *m_asked) {
            if (++m_corrections > maximumCorrections)
                return;
            m_window->setGeometry(*m_asked);
            return;
        }
        const QRect frame = handle->frameGeometry();
        const QRect area = fittingArea(screen);
        // An empty area leaves the frame alone, as does one that already holds it.
        if (area.isEmpty() || area.contains(frame))
            return;
        // A window manager that keeps putting it back wins after a few tries.
        if (++m_corrections > maximumCorrections)
            return;
        const QRect wanted = m_inside(frame, area);
        const QRect client = wanted.marginsRemoved(handle->frameMargins());
        // The client is invalid when the decorations are larger than the fitted frame, and then
        // nothing is set.
        if (client.isValid() && client != m_window->geometry()) {
            // The place asked for did not fit once decorated: the fitted
            // one is asked for from here on, or the two would undo each
            // other until the tries run out.
            if (m_asked)
                m_asked = client;
            m_window->setGeometry(client);
        }
    }

    static constexpr int maximumCorrections = 3;
    QPointer<QWidget> m_window;
    InsideRule m_inside;
    std::optional<QRect> m_asked;
    int m_durationMs;
    bool m_awaitsExposure;
    QTimer m_end;
    int m_corrections = 0;
};

} // namespace

QRect fittingArea(const QScreen *screen)
{
    const QRect area = QtScreenInfo::visibleFrameOf(screen);
    if (!screen || area.isEmpty())
        return area;
    const qreal ratio = screen->devicePixelRatio();
    // With a ratio of 1.5, floor gives 1, so the area loses a pixel at the right and bottom. A
    // ratio of 2 keeps it whole.
    return ratio == std::floor(ratio) ? area : area.adjusted(0, 0, -1, -1);
}

QScreen *openingScreen()
{
    if (QScreen *keyboard = QtScreenInfo::keyboardScreen())
        return keyboard;
    return QtScreenInfo::screenUnderPointer();
}

QRect openingFrame(const QRect &frame, const QRect &area)
{
    if (area.isEmpty() || area.contains(frame))
        return frame;
    // For example, a 2400×900 frame in a 1920×1040 area becomes 1920×900 and is centred in the
    // area.
    QRect placed(QPoint(), frame.size().boundedTo(area.size()));
    placed.moveCenter(area.center());
    return placed;
}

QRect movedInside(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    // Right is checked before left, so a frame as wide as the area ends up flush with its left
    // edge. The bottom is checked before the top for the same reason.
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect clearOfBorders(const QRect &frame, const QRect &area)
{
    QRect r = frame;
    // Only a frame already inside the area is nudged; any other frame comes back unchanged.
    if (area.isEmpty() || !area.contains(frame))
        return r;
    // Sideways it needs borderGuess of room on both sides. For example, with an area from x 0 to
    // 1919, a 1000-wide frame at 0 moves to 6.
    if (r.width() + 2 * borderGuess <= area.width()) {
        if (r.left() < area.left() + borderGuess)
            r.moveLeft(area.left() + borderGuess);
        else if (r.right() > area.right() - borderGuess)
            r.moveRight(area.right() - borderGuess);
    }
    if (r.height() + borderGuess <= area.height() && r.bottom() > area.bottom() - borderGuess)
        r.moveBottom(area.bottom() - borderGuess);
    return r;
}

QMargins decorations(const QWidget *window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (window->isVisible() && window->windowHandle()) {
        const QMargins reported = window->windowHandle()->frameMargins();
        // Null margins mean nothing has been reported yet, so the title-bar guess is used.
        if (!reported.isNull())
            return reported;
    }
    return QMargins(0, titleBarGuess, 0, 0);
}

QMargins decorationsOnHiding(const QWidget *window)
{
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    // Unlike decorations(), this does not require the widget to be visible.
    if (const QWindow *handle = window->windowHandle()) {
        const QMargins reported = handle->frameMargins();
        if (!reported.isNull())
            return reported;
    }
    return decorations(window);
}

void setFrame(QWidget *window, const QRect &frame)
{
    const QRect client = frame.marginsRemoved(decorations(window));
    // The size is at least 1×1, so a frame smaller than its decorations still gives a valid
    // geometry.
    window->setGeometry(QRect(client.topLeft(), client.size().expandedTo(QSize(1, 1))));
}

void openOnOpeningScreen(QWidget *window)
{
    if (!window || window->isVisible())
        return;
    QScreen *screen = openingScreen();
    if (!screen)
        return;
    const QRect area = fittingArea(screen);
    // A minimum larger than the screen shows would keep it larger.
    WindowFit::of(window)->fitMinimum(screen);
    const QRect frame = window->geometry().marginsAdded(decorations(window));
    const QRect placed = clearOfBorders(openingFrame(frame, area), area);
    if (placed == frame)
        return;
    setFrame(window, placed);
}

void keepInsideWhileMapping(QWidget *window, InsideRule inside, int durationMs, std::optional<QRect> asked)
{
    if (!window || !window->windowHandle())
        return;
    // Only the watch from the newest showing corrects the window.
    if (QObject *older = window->findChild<QObject *>(QStringLiteral("velmoraxMappingWatch"),
                                                       Qt::FindDirectChildrenOnly))
        delete older;
    new MappingWatch(window, std::move(inside), durationMs, asked);
}

} // namespace WindowPlacement
