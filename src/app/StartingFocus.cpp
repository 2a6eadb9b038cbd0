#include "app/StartingFocus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

StartingFocus::StartingFocus(QWidget *window, QWidget *first)
    : QObject(window), m_window(window), m_first(first)
{
    window->installEventFilter(this);
}

bool StartingFocus::usable(const QWidget *control) const
{
    return control && control != m_window && m_window->isAncestorOf(control) && control->isVisibleTo(m_window)
        && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QWidget *StartingFocus::target() const
{
    if (usable(m_target))
        return m_target;
    if (QWidget *focus = m_window->focusWidget(); usable(focus))
        return focus;
    return m_first;
}

void StartingFocus::showing()
{
    m_target = target();
    // The window itself holds the keyboard until it has it: then the control
    // takes it over as a keyboard move would, which rings it and scrolls it
    // into view (a window's own focus coming back with it does neither).
    m_window->setFocus(Qt::OtherFocusReason);
    // Still active from before it was hidden: no activation will come.
    if (m_window->isActiveWindow())
        QTimer::singleShot(0, this, &StartingFocus::give);
}

void StartingFocus::give()
{
    // The user may have clicked a control meanwhile, or left the window.
    if (!m_window->isActiveWindow() || QApplication::focusWidget() != m_window)
        return;
    QWidget *control = target();
    m_target = nullptr;
    if (usable(control))
        control->setFocus(Qt::ShortcutFocusReason);
}

bool StartingFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        showing();
    } else if (event->type() == QEvent::FocusIn
               && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason) {
        // The window got the keyboard, with no control holding it: once Qt
        // is through with the activation.
        QTimer::singleShot(0, this, &StartingFocus::give);
    }
    return false;
}
