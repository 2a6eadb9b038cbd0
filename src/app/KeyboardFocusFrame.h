#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

// The focus ring of the program's own controls that draw none themselves
// (the editor's icon, tool and action buttons, its sliders, the inspector's
// tiles and rows): when the keyboard moves the focus onto one (Tab,
// Shift+Tab, a shortcut), the chrome's ring goes round it, a few points
// outside, until the focus goes elsewhere; a click that focuses a control
// draws none. While its window does not have the keyboard the ring is away;
// it comes back with the window. Controls that draw their own ring carry the dynamic property
// "drawsFocusRing"; the stock controls the style draws (plain push buttons,
// check boxes, fields, tabs) wear the style's. A control may give its
// corner radius in "focusRingRadius" (points); else the ring's corners are
// at most 10 points round.
//
// One per application (ApplicationLook::apply makes it); main thread only.
class KeyboardFocusFrame : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardFocusFrame(QObject *parent = nullptr);
    ~KeyboardFocusFrame() override;

    // Whether the ring goes round `widget` when the keyboard brings the focus there.
    static bool wantsRing(const QWidget *widget);
    // The widget the ring is round now, or null.
    QWidget *ringed() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *widget);

    QPointer<QFocusFrame> m_frame;
    // Per window, the control last ringed there: it is ringed again when
    // its window gets the keyboard back.
    QHash<const QWidget *, QPointer<QWidget>> m_lastRinged;
    // Whether the last press was the pointer's rather than a key's.
    bool m_pointerLast = false;
};
