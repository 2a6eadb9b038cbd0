#pragma once

#include "platform/CompositorWatch.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

// A compositing manager on X11 owns the selection "_NET_WM_CM_S<screen>" of
// the screen it composites. The watch asks for its owner once, then follows
// every change of owner through XFixes selection notifications on Qt's own
// connection (a native event filter), so it never polls.
//
// Asking costs a few round trips to the X server, so a new watch asks
// nothing yet: start() begins watching (the program calls it once its first
// window is up), and a read of isActive() before that asks then, once.
//
// Without an X server (the offscreen platform) or without XFixes, isActive()
// stays false and nothing is watched.
class X11CompositorWatch : public CompositorWatch, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11CompositorWatch(QObject *parent = nullptr);
    ~X11CompositorWatch() override;

    // Begins watching; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }

    bool isActive() const override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The screen number in an X display name (":0.1" → 1); 0 when none is given.
    static int screenNumber(const QByteArray &displayName);

private:
    void setActive(bool active);
    void watch();

    bool m_started = false;
    bool m_active = false;
    bool m_watching = false;
    std::uint32_t m_selection = 0;
    std::uint8_t m_xfixesEventBase = 0;
};
