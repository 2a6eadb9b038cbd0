/*
 * Makes and checks PBKDF2-HMAC-SHA256 password hashes in the text form
 * pbkdf2-sha256$iterations$salt$hash, with the salt and hash in base64 and a 32-byte derived key.
 */
#include "PasswordHash.h"
#include "ConstantTime.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace PasswordHash {

namespace {

constexpr int keyLength = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, keyLength);
}

} // namespace

QString hash(const QString &password, int iterations)
{
    QByteArray salt(16, Qt::Uninitialized);
    // Fills the 16 salt bytes as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Anything other than exactly four '$'-separated parts with this tag is refused, so a stored
    // string in another scheme never matches.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // An empty salt, or a key that is not 32 bytes after decoding, counts as malformed.
    if (salt.isEmpty() || expected.size() != keyLength)
        return false;
    return constantTimeEqual(derive(password, salt, iterations), expected);
}

} // namespace PasswordHash
