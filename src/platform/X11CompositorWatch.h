#pragma once

#include "platform/CompositorWatch.h"

class X11SelectionWatch;

// A compositing manager on X11 owns the selection "_NET_WM_CM_S<screen>" of
// the screen it composites. The watch follows that selection's owner
// (X11SelectionWatch), so it never polls.
//
// Asking costs a few round trips to the X server, so a new watch asks
// nothing yet: start() begins watching (the program calls it once its first
// window is up), and a read of isActive() before that asks then, once.
//
// Without an X server (the offscreen platform) or without XFixes, isActive()
// stays false and nothing is watched.
class X11CompositorWatch : public CompositorWatch
{
    Q_OBJECT

public:
    explicit X11CompositorWatch(QObject *parent = nullptr);
    ~X11CompositorWatch() override;

    // Begins watching; later calls do nothing.
    void start();
    bool isStarted() const;

    bool isActive() const override;

    // The screen number in an X display name (":0.1" → 1); 0 when none is given.
    static int screenNumber(const QByteArray &displayName);

private:
    void setActive(bool active);

    X11SelectionWatch *m_owner;
    bool m_active = false;
};
