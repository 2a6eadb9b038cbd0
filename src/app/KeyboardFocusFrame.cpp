#include "app/KeyboardFocusFrame.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QPushButton>
#include <QRadioButton>

KeyboardFocusFrame::KeyboardFocusFrame(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

KeyboardFocusFrame::~KeyboardFocusFrame()
{
    if (qApp)
        qApp->removeEventFilter(this);
    delete m_frame.data();
}

bool KeyboardFocusFrame::wantsRing(const QWidget *widget)
{
    if (!widget || widget->isWindow() || widget->property("drawsFocusRing").toBool())
        return false;
    if (!qobject_cast<const QAbstractButton *>(widget) && !qobject_cast<const QAbstractSlider *>(widget))
        return false;
    // The style draws the focus of its own plain controls.
    const QMetaObject *type = widget->metaObject();
    const bool stock = type == &QPushButton::staticMetaObject || type == &QCheckBox::staticMetaObject
        || type == &QRadioButton::staticMetaObject;
    return !(stock && widget->styleSheet().isEmpty());
}

QWidget *KeyboardFocusFrame::ringed() const
{
    return m_frame && m_frame->isVisible() ? m_frame->widget() : nullptr;
}

bool KeyboardFocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_pointerLast = false;
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_pointerLast = true;
        return false;
    case QEvent::FocusIn:
        break;
    case QEvent::FocusOut:
        // Its window lost the keyboard: a ring there would say keys go
        // where they do not. It comes back with the window (see below).
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason && m_frame
            && watched == m_frame->widget())
            m_frame->setWidget(nullptr);
        return false;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (static_cast<QFocusEvent *>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        // Qt gives this reason too when the focused control is disabled or
        // hidden and the focus passes on: after a click (a button that turns
        // itself off), that is no keyboard move.
        follow(!m_pointerLast && wantsRing(widget) ? widget : nullptr);
        break;
    case Qt::ShortcutFocusReason:
        follow(wantsRing(widget) ? widget : nullptr);
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Back in its window (or from a menu): as it was when it left, also
        // after the keyboard went round another window meanwhile (a file
        // panel the button opened).
        follow(widget == m_lastRinged.value(widget->window()) ? widget : nullptr);
        return false;
    default:
        follow(nullptr);
        break;
    }
    // A window's entry goes with its control (a closed dialog's with it).
    m_lastRinged.removeIf(
        [](QHash<const QWidget *, QPointer<QWidget>>::iterator entry) { return entry.value().isNull(); });
    m_lastRinged.insert(widget->window(), ringed());
    return false;
}

void KeyboardFocusFrame::follow(QWidget *widget)
{
    if (!widget) {
        if (m_frame)
            m_frame->setWidget(nullptr);
        return;
    }
    if (!m_frame)
        m_frame = new QFocusFrame;
    m_frame->setWidget(widget);
    // The ring is drawn in the scroll area's view or the window round the
    // control (ApplicationLook). Set on a control still outside that view
    // (being scrolled into it as it takes the focus), or moved into another
    // parent, the frame may come out hidden; it follows the control's moves
    // once shown.
    if (widget->isVisible()) {
        m_frame->raise();
        m_frame->show();
    }
}
