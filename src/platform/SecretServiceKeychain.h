#pragma once

#include "platform/Keychain.h"

// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC, ...) over
// D-Bus, through libsecret. Items go to the default collection, found by the
// attributes "service" and "account".
class SecretServiceKeychain : public Keychain
{
public:
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    void save(const QString &service, const QString &account, const QByteArray &data) override;
    void remove(const QString &service, const QString &account) override;
};
