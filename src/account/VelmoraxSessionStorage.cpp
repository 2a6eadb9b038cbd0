#include "account/VelmoraxSessionStorage.h"

#include "platform/Keychain.h"

VelmoraxSessionStorage::VelmoraxSessionStorage(Keychain &keychain)
    : m_keychain(keychain)
{
}

std::optional<QByteArray> VelmoraxSessionStorage::load() const
{
    return m_keychain.load(service, account);
}

void VelmoraxSessionStorage::save(const QByteArray &data) const
{
    m_keychain.save(service, account, data);
}

void VelmoraxSessionStorage::remove() const
{
    m_keychain.remove(service, account);
}
