#include "canvas/AskedPlacement.h"

#include <QEvent>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>

AskedPlacement::AskedPlacement(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void AskedPlacement::release()
{
    m_asked.reset();
}

void AskedPlacement::watchHandle()
{
    QWindow *handle = m_window->windowHandle();
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (m_handle)
        m_handle->installEventFilter(this);
}

void AskedPlacement::hold()
{
    if (m_correcting)
        return;
    m_asked = m_window->geometry();
    // A window still waiting for its mapping is held until the manager has
    // mapped it; the time counts from then.
    const bool mapped = m_handle && m_handle->isExposed();
    m_until = mapped ? QDeadlineTimer(holdMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    m_corrections = 0;
}

bool AskedPlacement::isHolding() const
{
    return m_asked && !m_until.hasExpired();
}

bool AskedPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle && m_handle) {
        // The mapping: the manager has placed the window by now, or is about
        // to tell where it did.
        if (event->type() == QEvent::Expose && m_handle->isExposed() && m_asked && m_until.isForever())
            m_until = QDeadlineTimer(holdMs);
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        watchHandle();
        hold();
    } else if (event->type() == QEvent::Hide) {
        m_asked.reset();
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // A change of the program's own is a new place to hold; one from
        // the window system is checked against it.
        if (!event->spontaneous()) {
            if (m_window->isVisible())
                hold();
        } else if (isHolding() && m_window->geometry() != *m_asked && !m_correctionQueued) {
            m_correctionQueued = true;
            QTimer::singleShot(0, this, &AskedPlacement::correct);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AskedPlacement::correct()
{
    m_correctionQueued = false;
    if (!m_window || !m_asked || !m_window->isVisible() || m_window->geometry() == *m_asked
        || m_corrections >= maximumCorrections)
        return;
    ++m_corrections;
    // The client geometry, as the program gave it; this change of our own
    // is no new placement.
    m_correcting = true;
    m_window->setGeometry(*m_asked);
    m_correcting = false;
}
