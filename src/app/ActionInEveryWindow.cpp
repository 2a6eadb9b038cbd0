/*
 * Attaches one action to each qualifying top-level window. The constructor covers windows that are
 * already visible, and an application-wide event filter catches every later Show. takes() decides
 * which windows qualify, and the filter never consumes an event.
 */
#include "app/ActionInEveryWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

ActionInEveryWindow::ActionInEveryWindow(QAction *action, QObject *parent)
    : QObject(parent), m_action(action)
{
    qApp->installEventFilter(this);
    // The windows already up.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && takes(window))
            window->addAction(action);
    }
}

bool ActionInEveryWindow::takes(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    // A menu would list the action as one of its items.
    if ((type != Qt::Window && type != Qt::Dialog && type != Qt::Tool) || qobject_cast<const QMenu *>(window))
        return false;
    // A modal window or one that refuses focus is skipped here.
    return window->windowModality() == Qt::NonModal && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

bool ActionInEveryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !m_action || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    // A window shown again already holds the action, so the contains check keeps it from being
    // added twice.
    if (window->isWindow() && takes(window) && !window->actions().contains(m_action))
        window->addAction(m_action);
    return false;
}
