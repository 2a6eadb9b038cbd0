#pragma once

#include "platform/Keychain.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The keychain item that holds the signed-in session between runs (the
// session JSON as bytes; the storage never looks inside). It never reports
// errors: a failed load reads as no item, failed writes are ignored. Nothing
// here waits for the keyring: answers come later on the context's thread.
class VelmoraxSessionStorage
{
public:
    explicit VelmoraxSessionStorage(Keychain &keychain);

    const QString service = QStringLiteral("com.velmorax.auth");
    const QString account = QStringLiteral("supabase-session");

    void load(QObject *context, Keychain::Loaded done) const;
    // `done` learns whether the keyring answered within its time limit.
    void save(const QByteArray &data, QObject *context, Keychain::Written done = {}) const;
    void remove() const;

private:
    Keychain &m_keychain;
};
