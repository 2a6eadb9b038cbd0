#pragma once

#include <QObject>

class QAbstractScrollArea;
class QCoreApplication;
class QWidget;

// Keeps the mouse wheel from changing a setting while the user only scrolls
// a column. Inside a scroll area a combo box, slider or spin box takes the
// wheel only when the user has focused it (a click or Tab); otherwise the
// wheel goes to the scroll area, which scrolls. Outside scroll areas the
// wheel reaches such a control as usual. A wheel turn never gives these
// controls the focus (their wheel-focus policy becomes strong focus).
//
// Use: the composition root makes one for the application; it watches the
// events of every widget from then until it is destroyed. Main thread only.
class ScrollWheelGuard : public QObject
{
    Q_OBJECT

public:
    explicit ScrollWheelGuard(QCoreApplication *app, QObject *parent = nullptr);
    ~ScrollWheelGuard() override;

    // A combo box, slider (not a scroll bar) or spin box.
    static bool isGuarded(const QWidget *widget);
    // The nearest scroll area whose viewport holds widget, or none.
    static QAbstractScrollArea *enclosingScrollArea(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void withoutWheelFocus(QWidget *widget);

    QCoreApplication *m_app;
};
