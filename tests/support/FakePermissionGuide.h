/*
 * Records each present() and dismiss() call by name in order, so tests can check the sequence or
 * count one kind.
 */
#pragma once

#include "settings/PermissionGuide.h"

#include <QStringList>

// Records present() and dismiss() calls, in order.
class FakePermissionGuide : public PermissionGuide
{
public:
    void present() override { calls.append(QStringLiteral("present")); }
    void dismiss() override { calls.append(QStringLiteral("dismiss")); }

    int count(const QString &call) const { return int(calls.count(call)); }

    QStringList calls;
};
