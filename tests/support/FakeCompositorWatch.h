/*
 * Lets a test switch compositing on and off; setActive() emits isActiveChanged only when the value
 * really changes.
 */
#pragma once

#include "platform/CompositorWatch.h"

// A compositing manager the test starts and stops with setActive().
class FakeCompositorWatch : public CompositorWatch
{
public:
    explicit FakeCompositorWatch(bool active = false, QObject *parent = nullptr)
        : CompositorWatch(parent), m_active(active)
    {
    }

    bool isActive() const override { return m_active; }
    void setActive(bool active)
    {
        // Setting the same value again emits nothing.
        if (m_active == active)
            return;
        m_active = active;
        emit isActiveChanged(active);
    }

private:
    bool m_active;
};
