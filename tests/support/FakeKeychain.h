/*
 * In-memory keychain keyed by service and account pairs, with call counters and switches that make
 * loads or saves fail.
 */
#pragma once

#include "platform/Keychain.h"

#include <QHash>
#include <QPair>

namespace testsupport {

// An in-memory keyring; each call is counted, and calls can be made to fail.
class FakeKeychain : public Keychain
{
public:
    std::optional<QByteArray> load(const QString &service, const QString &account) override
    {
        ++loads;
        // A failed load and a missing item both give nullopt, so callers cannot tell them apart.
        if (failLoads || !items.contains({service, account}))
            return std::nullopt;
        return items.value({service, account});
    }
    void save(const QString &service, const QString &account, const QByteArray &data) override
    {
        ++saves;
        // A failed save still counts but leaves any earlier value in place; removals never fail.
        if (!failSaves)
            items.insert({service, account}, data);
    }
    void remove(const QString &service, const QString &account) override
    {
        ++removals;
        items.remove({service, account});
    }

    QHash<QPair<QString, QString>, QByteArray> items;
    bool failLoads = false;
    bool failSaves = false;
    int loads = 0;
    int saves = 0;
    int removals = 0;
};

} // namespace testsupport
