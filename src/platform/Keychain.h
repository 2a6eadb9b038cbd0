#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One secret item per service and account name in the user's keyring. The
// calls are synchronous and report no errors: a failed load reads as no item,
// a failed save or removal leaves things as they were.
class Keychain
{
public:
    virtual ~Keychain() = default;

    virtual std::optional<QByteArray> load(const QString &service, const QString &account) = 0;
    // Replaces the item's data, or adds the item when there is none.
    virtual void save(const QString &service, const QString &account, const QByteArray &data) = 0;
    // Removing an item that does not exist is not an error.
    virtual void remove(const QString &service, const QString &account) = 0;
};
