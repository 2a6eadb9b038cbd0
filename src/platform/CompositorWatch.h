#pragma once

#include <QObject>

// Whether a compositing manager runs on the program's screen, followed live.
// Without one, the transparent parts of a translucent window show as black:
// panels are then cut to their outlines instead (PanelCutout).
//
// Use: one watch per program, made by the composition root; read isActive()
// and listen to isActiveChanged(). Lives on the main thread.
class CompositorWatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    using QObject::QObject;

    virtual bool isActive() const = 0;

signals:
    void isActiveChanged(bool active);
};
