#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// Keeps the keyboard focus in view inside a scroll area: a control inside it
// that gets the focus, by Tab or Shift+Tab from inside the area or from
// outside it, by a shortcut or by a click, is scrolled whole into view,
// `margin` points clear of the edges (a control larger than the view shows
// from its leading or top edge). The scroll after a click waits for the
// button's release, so the control does not move away from under the
// pointer before the click lands. Focus coming back with its window or from
// a menu leaves the area where the user scrolled it. A control brought into
// view stays whole in view when the content is laid out anew around it (a
// section above or beside it grows), unless the user scrolled it out of
// view meanwhile.
//
// The area itself takes no focus: Tab stops only at its controls.
class ScrollFollowsFocus : public QObject
{
    Q_OBJECT

public:
    ScrollFollowsFocus(QScrollArea *area, int margin);

    // Scrolls `area` so that `control` (inside its content) shows whole,
    // `margin` points clear of the edges where there is room.
    static void bringIntoView(QScrollArea *area, const QWidget *control, int margin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_area;
    int m_margin;
    // After the content was laid out anew: the control last brought into
    // view, if it still has the focus and is still partly in view, whole.
    void keepInView();

    // Focused by a press whose release has not come yet.
    QPointer<QWidget> m_afterRelease;
    // The control last brought into view.
    QPointer<QWidget> m_shown;
    bool m_keepPending = false;
};
