#pragma once

#include "editor/PermissionStore.h"

// A permission store whose readiness the test assigns; counts the ends of
// the permission polling.
class FakePermissionStore : public PermissionStore
{
public:
    explicit FakePermissionStore(bool ready = false)
        : ready(ready)
    {
    }

    bool isReady() const override { return ready; }
    void endPermissionMonitoring() override { ++endCalls; }

    // Assigns the readiness (also an unchanged value) and announces it.
    void assign(bool value)
    {
        ready = value;
        emit isReadyAssigned();
    }

    bool ready;
    int endCalls = 0;
};
