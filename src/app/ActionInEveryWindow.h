#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Puts an action into every window of the program that can have the
// keyboard, as each is shown (the editor, Settings, the capture history,
// the launcher, pins; not menus or other popups, nor a modal dialog, which
// keeps the keyboard to itself), so that its shortcut works in whichever of
// them has the keyboard, and nowhere else: it is no system-wide hot key.
// The action keeps its own shortcut context (a window's). Main thread only.
class ActionInEveryWindow : public QObject
{
    Q_OBJECT

public:
    ActionInEveryWindow(QAction *action, QObject *parent = nullptr);

    // Whether the action goes into `window`.
    static bool takes(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAction> m_action;
};
