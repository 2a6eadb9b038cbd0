/*
 * Passes the load, save and remove of the one session item to the keychain under the fixed service
 * and account names. Each call returns at once, and any answer arrives later through its callback.
 */
#include "account/VelmoraxSessionStorage.h"

VelmoraxSessionStorage::VelmoraxSessionStorage(Keychain &keychain)
    : m_keychain(keychain)
{
}

void VelmoraxSessionStorage::load(QObject *context, Keychain::Loaded done) const
{
    m_keychain.loadLater(service, account, context, std::move(done));
}

void VelmoraxSessionStorage::save(const QByteArray &data, QObject *context, Keychain::Written done) const
{
    m_keychain.saveLater(service, account, data, context, std::move(done));
}

void VelmoraxSessionStorage::remove() const
{
    m_keychain.removeLater(service, account);
}
