#include "app/ScrollWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

ScrollWheelGuard::ScrollWheelGuard(QCoreApplication *app, QObject *parent) : QObject(parent), m_app(app)
{
    if (!m_app)
        return;
    m_app->installEventFilter(this);
    // Controls polished before the guard existed lose their wheel focus now.
    for (QWidget *widget : QApplication::allWidgets())
        withoutWheelFocus(widget);
}

void ScrollWheelGuard::withoutWheelFocus(QWidget *widget)
{
    // Qt focuses a wheel-focus control under a real wheel turn before any
    // filter sees the turn: such a control would always count as chosen.
    if (isGuarded(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

ScrollWheelGuard::~ScrollWheelGuard()
{
    if (m_app)
        m_app->removeEventFilter(this);
}

bool ScrollWheelGuard::isGuarded(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

QAbstractScrollArea *ScrollWheelGuard::enclosingScrollArea(const QWidget *widget)
{
    for (QWidget *parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (parent->isWindow())
            return nullptr;
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (area && area->viewport()->isAncestorOf(widget))
            return area;
    }
    return nullptr;
}

bool ScrollWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!isGuarded(widget))
        return false;

    if (type == QEvent::Polish) {
        withoutWheelFocus(widget);
        return false;
    }

    if (widget->hasFocus())
        return false;
    QAbstractScrollArea *area = enclosingScrollArea(widget);
    if (!area)
        return false;
    // The turn goes to the scroll area's viewport, as if the control were
    // not there; the scroll area hands it to its scroll bar.
    const auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *viewport = area->viewport();
    QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                          wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                          wheel->phase(), wheel->inverted(), Qt::MouseEventNotSynthesized, wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &forwarded);
    event->accept();
    return true;
}
