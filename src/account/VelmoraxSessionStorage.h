#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Keychain;

// The keychain item that holds the signed-in session between runs (the
// session JSON as bytes; the storage never looks inside). It never reports
// errors: a failed load reads as no item, failed writes are ignored.
class VelmoraxSessionStorage
{
public:
    explicit VelmoraxSessionStorage(Keychain &keychain);

    const QString service = QStringLiteral("com.velmorax.auth");
    const QString account = QStringLiteral("supabase-session");

    std::optional<QByteArray> load() const;
    void save(const QByteArray &data) const;
    void remove() const;

private:
    Keychain &m_keychain;
};
