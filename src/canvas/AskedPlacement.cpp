#include "canvas/AskedPlacement.h"

#include <QEvent>
#include <QRect>
#include <QTimer>
#include <QWidget>

AskedPlacement::AskedPlacement(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void AskedPlacement::release()
{
    m_asked.reset();
}

void AskedPlacement::hold()
{
    if (m_correcting)
        return;
    m_asked = m_window->geometry();
    m_until = QDeadlineTimer(holdMs);
    m_corrections = 0;
}

bool AskedPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        hold();
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // A change of the program's own is a new place to hold; one from
        // the window system is checked against it.
        if (!event->spontaneous())
            hold();
        else if (m_asked && m_window->geometry() != *m_asked && !m_until.hasExpired())
            QTimer::singleShot(0, this, &AskedPlacement::correct);
    }
    return QObject::eventFilter(watched, event);
}

void AskedPlacement::correct()
{
    if (!m_window || !m_asked || !m_window->isVisible() || m_until.hasExpired()
        || m_window->geometry() == *m_asked || m_corrections >= maximumCorrections)
        return;
    ++m_corrections;
    // The client geometry, as the program gave it; this change of our own
    // is no new placement.
    m_correcting = true;
    m_window->setGeometry(*m_asked);
    m_correcting = false;
}
