#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// How the program presents itself: as a tray program with no window in
// front (accessory) or as a regular windowed program (regular). There is no
// Dock on Linux, so the policy itself changes nothing on screen; it is
// remembered so the shell and its tests can follow it. hide() and unhide()
// act on the program's top-level windows; activate() raises the window the
// caller brings forward.
class AppActivation : public QObject
{
    Q_OBJECT

public:
    enum class Policy { regular, accessory };

    using QObject::QObject;

    virtual Policy policy() const = 0;
    virtual void setPolicy(Policy policy) = 0;
    // Hides every visible top-level window of the program (remembering them
    // for unhide()).
    virtual void hide() = 0;
    // Shows again what hide() hid.
    virtual void unhide() = 0;
    // Asks the desktop to give the program the focus.
    virtual void activate() = 0;

signals:
    void policyChanged(AppActivation::Policy policy);
};

// The real one, over Qt's top-level windows.
class QtAppActivation : public AppActivation
{
    Q_OBJECT

public:
    using AppActivation::AppActivation;

    Policy policy() const override { return m_policy; }
    void setPolicy(Policy policy) override;
    void hide() override;
    void unhide() override;
    void activate() override;

private:
    Policy m_policy = Policy::regular;
    QList<QPointer<QWidget>> m_hidden;
};
