#include "platform/AppActivation.h"

#include "platform/TrayIconWindow.h"

#include <QWidget>

void QtAppActivation::setPolicy(Policy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    emit policyChanged(policy);
}

void QtAppActivation::hide()
{
    for (QWidget *window : TrayIconWindow::programWindows()) {
        if (window->isVisible()) {
            m_hidden.append(window);
            window->hide();
        }
    }
}

void QtAppActivation::unhide()
{
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hidden, {});
    for (const QPointer<QWidget> &window : hidden) {
        if (window)
            window->show();
    }
}

void QtAppActivation::activate()
{
    // X11 has no "activate the application": the presenter raises and
    // activates the window it brings forward. Nothing else to do here.
}
